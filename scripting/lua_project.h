#pragma once

// The project interface of scripts: the open projects with their definitions,
// sprites, palettes, animations, frames, collision boxes, commands, state
// documents and parameter lines, and the globals print, project,
// projectCount and translate. Every member calls the model's own operation,
// so a script's change is recorded and undone like the same edit in an
// editor.
//
// Documents, sprites and palettes reach Lua as guarded toolkit references.
// Text elements (frames, boxes, animations, commands, parameters) are
// returned to a pool and handed out again, to this document or another, so a
// guard on the object alone would let a kept value rewrite some other line:
// their values note the element's document and its use count and refuse
// every call once either changed. A pooled element is deleted when the
// document that last gave it back goes, which need not be the value's own
// document: the value also watches the object itself.

#include "lua_qobject.h"

#include "text/textelement.h"

#include <QPointer>

#include <luabind/detail/make_instance.hpp>
#include <luabind/lua_include.hpp>
#include <type_traits>

// Registers the project interface into a new state.
void registerProjectBindings(lua_State* L);

// Thrown (and raised in the calling script) by any use of a value whose
// element left its document.
[[noreturn]] void lq_removed_element();

template<class T> class lq_element
{
public:
    lq_element() = default;
    explicit lq_element(T* element)
        : m_element(element)
        , m_alive(element)
        , m_editor(element ? element->editor : nullptr)
        , m_uses(element ? element->uses : 0)
    {
    }

    // The element; a Lua error once it was removed or its document is gone.
    // Its fields are read only while the object lives.
    T* get() const
    {
        if (m_element
            && (m_alive.isNull() || m_editor.isNull() || m_element->editor != m_editor.data()
                || m_element->uses != m_uses || !m_element->valid))
            lq_removed_element();
        return m_element;
    }

private:
    T* m_element = nullptr;
    QPointer<QTextElement> m_alive;
    QPointer<QElementTextEditor> m_editor;
    unsigned int m_uses = 0;
};

template<class T> T* get_pointer(const lq_element<T>& p)
{
    return p.get();
}

template<class T>
struct lq_guarded_object<T, std::enable_if_t<std::is_base_of_v<QTextElement, T>>> : std::false_type {
};

namespace lq_detail {

template<class T> struct element_pointer_converter : luabind::detail::pointer_converter {
    using luabind::detail::pointer_converter::apply;
    template<class U> void apply(lua_State* L, U* ptr)
    {
        if (!ptr) {
            lua_pushnil(L);
            return;
        }
        luabind::detail::make_instance(L, lq_element<T>(ptr));
    }
};

} // namespace lq_detail

namespace luabind {
template<class T>
struct default_converter<T*,
    std::enable_if_t<std::is_base_of_v<QTextElement, T> && !std::is_const_v<T>>>
    : lq_detail::element_pointer_converter<T> {
};
} // namespace luabind
