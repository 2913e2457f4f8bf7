#pragma once

#include "foundation/cache.h"
#include "mugen/spr.h"
#include "text/paramgroup.h"
#include "text/syntaxeditor.h"

#include <QList>

class QProject;
class QCommands;

// The "[Command]" group kind; type() adds the header and parameter-group bits.
enum QCmdElementType : unsigned int {
    QTextCommand = 0x1000,
};

// The keys a command group reads. "name" is registered by the definitions
// document, "command" by QCommands::init().
constexpr QGroupParamID QCmdNameParam = QGroupParamID(1);
constexpr QGroupParamID QCmdCommandParam = QGroupParamID(31);

// One "[Command]" group. It holds nothing of its own: name and key sequence
// are its parameter lines.
class QCommand : public QParamGroup
{
public:
    unsigned int groupType() const override { return QTextCommand; }
    void clean() override;
    // The header line carries no value.
    void update(const QList<QTextToken>&) override { }

    // With `fromComment`, the name comment above the header when there is
    // one; otherwise the value of the "name" line, empty without one.
    QString name(bool fromComment) const;
    // With `toComment`, rewrites, inserts or (empty text) removes the name
    // comment; otherwise rewrites the value of the "name" line as a quoted
    // string, or adds that line right below the header when the group has
    // none.
    void setName(const QString& text, bool toComment);
    // The key sequence as text; empty without a "command" line.
    QString command() const;
    // The number of steps of the key sequence; 0 without a "command" line.
    int commandLength() const;
};

// Recognises "[Command]" in any case; whatever follows the "]" is ignored.
class CmdReg : public QTextElementReg
{
public:
    ~CmdReg() override = default;
    unsigned int type() const override { return QTextCommand; }
    unsigned int beginsWith() const override { return 0x5B03; }
    bool matchToken(unsigned int index, QTextToken token) override;
    QTextElement* create() override;
};

extern QElementPool<QCommand> cmdAlloc;

// The organizer's list of a commands document: one row per command, showing
// the value of its "name" line. Every operation is the document's.
class QCommandsOrg : public QOrganizableObject
{
    Q_OBJECT

public:
    explicit QCommandsOrg(QCommands* owner);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void beginChange() override;
    void endChange() override;
    void remove(uint index) override;
    void move(uint from, uint to) override;
    void autoOrganize() override;

    // Announces that the row of `command` shows something new.
    void cmdChanged(QCommand* command);

private:
    friend class QCommands;
    QCommands* m_owner;
};

// The project's command file: a text document that keeps its "[Command]"
// groups listed in text order. Every list operation edits the text, and the
// list follows from the parse of the edited lines, so undo is the text's.
class QCommands : public QSyntaxTextEditor
{
    Q_OBJECT

public:
    explicit QCommands(QProject* project);
    ~QCommands() override;

    // Registers the "[Command]" and "command" line kinds; once, at start-up,
    // after the definitions' registration (which brings the "name" key).
    static void init();
    // Deletes every command object ever made; once, at exit.
    static void release();

    QCommandsOrg* organizer() { return &m_org; }

    unsigned int count() const { return unsigned(m_commands.size()); }
    QCommand* at(unsigned int index) const
    {
        return index < unsigned(m_commands.size()) ? m_commands.at(index) : nullptr;
    }
    int indexOf(QCommand* command) const { return int(m_commands.indexOf(command)); }

    QCommand* add();
    QCommand* insert(unsigned int index);
    void remove(unsigned int index);
    void duplicate(unsigned int index);
    void move(unsigned int from, unsigned int to);
    // The first index from `start` whose "name" value equals `name`, case
    // included; -1 when there is none.
    int find(unsigned int start, const QString& name) const;
    // Longest key sequences first; equal lengths keep their order.
    void autoOrganize();

protected:
    void updateInternal(QList<QTextElementChange>& changes) override;

private:
    // Puts a block of whole lines at a line start, or at the end for -1.
    void putText(QString text, int position);

    QCommandsOrg m_org;
    QList<QCommand*> m_commands;
};
