/*
 * Turns a preset's XML into a filled main window in a single forward pass over the document.
 * apply() first empties what the host shows, then takes the style, icon and colour choices from
 * the root element, measures the screen, and sets the panel defaults. After that it walks the
 * toolbar and panel elements, handing each body to readBody(), which moves the same reader on to
 * the matching end tag. The names in the XML are looked up in the host's maps, and a name that is
 * not found there is skipped. Lengths pass through scaleToDPI(), so `dpi` has to be set before the
 * first of them is read.
 */
#include "presetman.h"

#include "actionman.h"
#include "colorman.h"
#include "intfcontrol.h"
#include "screendpi.h"
#include "styleman.h"
#include "toolbarman.h"

#include "foundation/dirutils.h"
#include "foundation/iconman.h"
#include "foundation/xmlparser.h"
#include "render/panwidget.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>

QPresetManager* presetMan = nullptr;

namespace {

// Anchored at both ends and limited to three digits a number: "220,0,30" matches, while a sign, a
// space or a value above 999 makes the whole text fail.
const QRegularExpression& tripleRx()
{
    static const QRegularExpression rx(QStringLiteral("^([0-9]{1,3}),([0-9]{1,3}),([0-9]{1,3})$"));
    return rx;
}

const QRegularExpression& pairRx()
{
    static const QRegularExpression rx(QStringLiteral("^([0-9]{1,3}),([0-9]{1,3})$"));
    return rx;
}

// An unknown word gives no flag. "center" is accepted here and in verticalFlag() but stands for a
// different flag in each, so the order of the two words in an `align` attribute matters.
Qt::Alignment horizontalFlag(QStringView word)
{
    if (word == QLatin1String("left"))
        return Qt::AlignLeft;
    if (word == QLatin1String("right"))
        return Qt::AlignRight;
    if (word == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (word == QLatin1String("justify"))
        return Qt::AlignJustify;
    return {};
}

Qt::Alignment verticalFlag(QStringView word)
{
    if (word == QLatin1String("top"))
        return Qt::AlignTop;
    if (word == QLatin1String("bottom"))
        return Qt::AlignBottom;
    if (word == QLatin1String("center"))
        return Qt::AlignVCenter;
    return {};
}

// The attribute's value; `fallback` when the element has no such attribute.
QString valueOr(const QXmlStreamAttributes& attrs, const QString& name, const QString& fallback)
{
    return attrs.hasAttribute(name) ? attrs.value(name).toString() : fallback;
}

// The preset's choice, unless the caller made one.
QString chosen(const QString& argument, const QXmlStreamAttributes& root, const QString& attr)
{
    return argument.isEmpty() ? valueOr(root, attr, QStringLiteral("Classic")) : argument;
}

// Reads to the end tag of the element `name` (or the end of the document),
// handing every start element met on the way to `onStart`.
template <typename F>
void readBody(QXmlParser& xml, const QString& name, F onStart)
{
    // Expects the reader on the start tag of `name`. Nested elements are reported at whatever
    // depth they lie, and the first end tag of that name ends the body, so an element of this kind
    // cannot hold another of its own kind.
    while (!xml.reader.atEnd()) {
        const auto token = xml.nextElem();
        if (token == QXmlStreamReader::EndElement && xml.reader.name() == name)
            return;
        if (token == QXmlStreamReader::StartElement)
            onStart();
    }
}

} // namespace

QPresetManager::QPresetManager(const QString& dataFolder)
    : folder(dataFolder + QStringLiteral("/presets"))
{
    update();
}

void QPresetManager::update()
{
    names.clear();
    const QFileInfoList files = plainFiles(folder);
    for (const QFileInfo& file : files)
        names.append(file.fileName().section(QLatin1Char('.'), 0, 0));
}

void QPresetManager::apply(const QString& preset, const QString& iconset,
                           const QString& stylesheet, const QString& colorset)
{
    if (host) {
        for (QToolBarItems* items : std::as_const(host->toolBarItems()))
            items->clear();
        for (QInterfaceControl* control : std::as_const(host->controls()))
            control->reset();
    }
    // The name becomes part of a file path just below, so it has to pass this test first.
    if (!isPlainName(preset))
        return;
    QFile file(folder + QLatin1Char('/') + preset + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlParser xml(&file);
    if (!xml.start("preset"))
        return;
    // Kept as a copy because the reader moves on, while the panel defaults further down still look
    // up attributes of the root.
    const QXmlStreamAttributes root = xml.reader.attributes();
    QActionManager* actions = host ? host->actionManager() : nullptr;

    if (styleMan)
        styleMan->apply(chosen(stylesheet, root, QStringLiteral("stylesheet")));
    const QString icons = chosen(iconset, root, QStringLiteral("iconset"));
    // With an action manager the icon set goes through it; without one it is applied to the icon
    // manager directly.
    if (actions)
        actions->applyIconSet(icons, true);
    else if (iconMan)
        iconMan->apply(icons, nullptr, true);
    if (colorMan)
        colorMan->load(chosen(colorset, root, QStringLiteral("colorset")), false);

    // Has to come before the first length, since the helpers below scale with this value. At 144
    // dpi "220,0,30" becomes 330, 0 and 45.
    dpi = screenDpi();
    // Without a host there is nothing to lay out, so the body of the document is left unread.
    if (!host) {
        xml.notifyError();
        return;
    }

    // The number captured at `n`, scaled to the screen.
    auto scaledAt = [this](const QRegularExpressionMatch& m, int n) {
        return scaleToDPI(m.capturedView(n).toInt());
    };
    auto scaledTriple = [&scaledAt](const QString& text, QMetric* out) {
        const QRegularExpressionMatch m = tripleRx().match(text);
        if (!m.hasMatch())
            return false;
        *out = { scaledAt(m, 1), scaledAt(m, 2), scaledAt(m, 3) };
        return true;
    };
    // An absent attribute falls back to "220,0,30", but one that is present and malformed changes
    // neither the panel nor the stored metric. The metric is stored even when the host has no such
    // panel.
    auto panelDefault = [&](const QString& attr, QPanelWidget* panel, const QString& key) {
        const QString text = valueOr(root, attr, QStringLiteral("220,0,30"));
        QMetric metric;
        if (!scaledTriple(text, &metric))
            return;
        if (panel) {
            panel->setMinimumSize(metric.width, 0);
            panel->setTitleMetric(metric.titleTop, metric.titleHeight);
        }
        metrics[key] = metric;
    };
    panelDefault(QStringLiteral("panel-metric"), host->leftPanel(), QStringLiteral("editor"));
    panelDefault(QStringLiteral("extra-metric"), host->rightPanel(), QStringLiteral("extra"));

    const QString toolbarElem = QStringLiteral("toolbar");
    const QString buttonElem = QStringLiteral("button");
    const QString separatorElem = QStringLiteral("separator");
    const QString panelElem = QStringLiteral("panel");
    const QString controlElem = QStringLiteral("control");
    const QString nameAttr = QStringLiteral("name");
    QMap<QString, QToolBarItems*>& lists = host->toolBarItems();
    QMap<QString, QInterfaceControl*>& controls = host->controls();
    QTranslationUnit* texts = actions ? actions->translationUnit() : nullptr;

    // Start elements other than toolbar and panel are stepped over, but their children are still
    // visited, so a toolbar inside a grouping element is found too.
    while (!xml.reader.atEnd()) {
        if (xml.nextElem() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attrs = xml.reader.attributes();
        if (xml.reader.name() == toolbarElem) {
            QToolBarItems* items = lists.value(attrs.value(nameAttr).toString());
            if (!items)
                continue; // its buttons are met by the walk and skipped
            items->iconSize = scaleToDPI(
                valueOr(attrs, QStringLiteral("iconsize"), QStringLiteral("24")).toInt());
            readBody(xml, toolbarElem, [&] {
                if (xml.reader.name() == buttonElem) {
                    // Buttons need the action manager to resolve their names; separators do not
                    // and are added either way.
                    if (!actions)
                        return;
                    if (QAction* action = actions->fromName(
                            xml.reader.attributes().value(nameAttr).toString())) {
                        action->setEnabled(true);
                        items->addAction(action);
                    }
                } else if (xml.reader.name() == separatorElem) {
                    // A null action marks a separator in the item list.
                    items->addAction(nullptr);
                }
            });
        } else if (xml.reader.name() == panelElem) {
            const QString parent
                = valueOr(attrs, QStringLiteral("parent"), QStringLiteral("editor"));
            // Any parent other than "editor" is looked up among the extra pages.
            const QString pageName = attrs.value(nameAttr).toString();
            QWidget* page = (parent == QLatin1String("editor") ? host->editorPages()
                                                                : host->extraPages())
                                .value(pageName);
            if (!page)
                continue;
            QMetric metric;
            // A missing or malformed metric stores nothing, so an entry left by an earlier preset
            // stays in force for this page.
            if (scaledTriple(attrs.value(QStringLiteral("metric")).toString(), &metric))
                metrics[pageName] = metric;
            readBody(xml, panelElem, [&] {
                if (xml.reader.name() != controlElem)
                    return;
                const QXmlStreamAttributes c = xml.reader.attributes();
                const QString name = c.value(nameAttr).toString();
                QInterfaceControl* control = controls.value(name);
                if (!control)
                    return;
                // Without a well-formed position the control goes to the page's origin. "10,20" at
                // 144 dpi gives 15, 30.
                QPoint pos(0, 0);
                if (const auto m = pairRx().match(c.value(QStringLiteral("position"))); m.hasMatch())
                    pos = QPoint(scaledAt(m, 1), scaledAt(m, 2));
                // Stays (-1, -1) when the attribute is missing or malformed, and setup() receives
                // it in that form.
                QSize size(-1, -1);
                if (const auto m = pairRx().match(c.value(QStringLiteral("size"))); m.hasMatch())
                    size = QSize(scaledAt(m, 1), scaledAt(m, 2));
                // Comes before the styling below, which works on the widget that setup() returns.
                QWidget* widget = control->setup(page, name, pos, size, texts);
                if (!widget)
                    return;
                // Any word other than "horizontal" counts as vertical. Scroll bars and separators
                // use the result.
                const bool horizontal
                    = valueOr(c, QStringLiteral("orientation"), QStringLiteral("horizontal"))
                    == QLatin1String("horizontal");
                // The control's type picks the attributes to read, and each cast then skips a
                // widget that is not of the expected class.
                switch (control->type) {
                case QControlToolButton:
                    if (auto* button = qobject_cast<QToolButton*>(widget)) {
                        button->setAutoRaise(c.value(QStringLiteral("flat")) == QLatin1String("true"));
                        if (c.hasAttribute(QStringLiteral("icon"))) {
                            // The icon is square. A text that is no number reads as 0, and 24 at
                            // 144 dpi gives an edge of 36.
                            const qint16 edge = qint16(
                                scaleToDPI(c.value(QStringLiteral("icon")).toShort()));
                            button->setIconSize(QSize(edge, edge));
                        }
                    }
                    break;
                case QControlLabel:
                    if (auto* label = qobject_cast<QLabel*>(widget)) {
                        const QString align
                            = valueOr(c, QStringLiteral("align"), QStringLiteral("left,top"));
                        static const QRegularExpression alignRx(
                            QStringLiteral("^([a-z]{1,7}),([a-z]{1,7})$"));
                        // "right,center" gives AlignRight with AlignVCenter. A text without this
                        // two-word form leaves the label's alignment as it was.
                        if (const auto m = alignRx.match(align); m.hasMatch())
                            label->setAlignment(horizontalFlag(m.capturedView(1))
                                                | verticalFlag(m.capturedView(2)));
                    }
                    break;
                case QControlScrollBar:
                    if (auto* bar = qobject_cast<QScrollBar*>(widget))
                        bar->setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
                    break;
                case QControlSeparator:
                    if (auto* frame = qobject_cast<QFrame*>(widget))
                        frame->setFrameShape(horizontal ? QFrame::HLine : QFrame::VLine);
                    break;
                default:
                    break;
                }
                // Qt keeps a widget added to an already visible parent hidden until it is shown
                // explicitly.
                widget->setVisible(true);
            });
        }
    }
    // Comes after the walk, so whatever was applied ahead of a malformed spot stays in place.
    xml.notifyError();
}
