#include "proj.h"

#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/snd.h"
#include "mugen/spr.h"
#include "mugen/spr_gif.h"
#include "text/mugenhier.h"
#include "text/syntaxeditor.h"

QProject::QProject(QStreamCacheType cacheType, bool compress, QObject* parent)
    : QProjectBase(parent)
    , m_cacheType(cacheType)
    , m_compress(compress)
{
    // The order in which the documents' messages join the project's list.
    m_definitions = new QDefinitions(this);
    m_sprites = new QSprites(this, cacheType, compress, -1);
    m_animationText = new QSyntaxTextEditor(
        this, QProjectFileAir, true, QSyntaxProcessor::DefaultVersion, true);
    m_animations = new QAnimations(this, m_animationText);
    m_commands = new QCommands(this);
    m_sounds = new QSounds(this, cacheType, compress, -1);
}

QProject::~QProject()
{
    // State documents a backup read dropped and whose deferred deletion has
    // not come yet go while the project's message list is still there.
    for (const QPointer<QSyntaxTextEditor>& doc : std::as_const(m_droppedStates))
        delete doc.data();
    // The model empties the text it works on when it dies; a stage's model
    // works on the definitions, which go first.
    m_animations->setTextEditor(m_animationText);
    delete m_definitions;
    m_definitions = nullptr;
    delete m_sounds;
    m_sounds = nullptr;
    delete m_commands;
    m_commands = nullptr;
    delete m_animations;
    m_animations = nullptr;
    delete m_animationText;
    m_animationText = nullptr;
    delete m_sprites;
    m_sprites = nullptr;
    while (!m_states.isEmpty())
        delete m_states.takeFirst();
    // The outline nodes of the documents just deleted wait in their pool, as
    // the documents' elements do; a closed project gives them back.
    QMugenSyntaxHierarchy::flush();
}

void QProject::setType(QProjectType type)
{
    m_definitions->setType(type);
}

bool QProject::isEmpty() const
{
    return m_definitions->isEmpty() && m_sprites->isEmpty() && m_animations->isEmpty()
        && m_commands->isEmpty() && m_states.isEmpty() && m_sounds->isEmpty();
}

bool QProject::canDiscard() const
{
    // Every state document asks its own question, even after a refusal.
    bool states = true;
    for (QSyntaxTextEditor* s : m_states)
        states = s->canDiscard() && states;
    if (!states)
        return false;
    if (!m_definitions->canDiscard() || !m_sprites->canDiscard())
        return false;
    // On the definitions the model's text has answered already; a font's
    // model has none.
    if (m_animations->textEditor() == m_animationText && !m_animations->canDiscard())
        return false;
    if (!m_commands->canDiscard())
        return false;
    return m_sounds->canDiscard();
}

QSyntaxTextEditor* QProject::newStates()
{
    auto* doc = new QSyntaxTextEditor(this, QProjectFileSt, false, m_definitions->version(), true);
    doc->messages()->setNumber(int(m_states.size()));
    return doc;
}

QSyntaxTextEditor* QProject::addStates(const QString& title)
{
    QSyntaxTextEditor* doc = newStates();
    if (QSyntaxHierarchy* outline = doc->syntaxProcessor()->hierarchy())
        outline->fromText(QString());
    doc->setTitle(title);
    m_states.append(doc);
    return doc;
}

void QProject::renumberStates(int from)
{
    for (int i = from; i < m_states.size(); ++i)
        m_states.at(i)->messages()->setNumber(i);
    messages()->update();
}

void QProject::removeStates(int index)
{
    delete m_states.takeAt(index);
    renumberStates(index);
}

void QProject::moveStates(int from, int to)
{
    m_states.move(from, to);
    renumberStates(0);
}

QSyntaxTextEditor* QProject::statesNamed(const QString& name) const
{
    const QString tail = QLatin1Char('/') + name;
    for (QSyntaxTextEditor* s : m_states)
        if (s->fileName().endsWith(tail, Qt::CaseSensitive))
            return s;
    return nullptr;
}

bool QProject::report(uint pos, uint max)
{
    bool allow = true;
    emit progress(pos, max, allow);
    return allow;
}

void saveGIF(const QString& fileName, QProject* project, int animation)
{
    if (!project || animation < 0)
        return;
    saveGIF(fileName, project->animations(), project->sprites(), animation);
}
