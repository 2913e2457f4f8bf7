#pragma once

#include "text/doclayout.h"

#include <QAbstractItemModel>
#include <QSyntaxHighlighter>

class QTextDocument;

// The language a processor handles.
enum QSyntaxProcessorType : int {
    QSyntaxPlain = 0,
    QSyntaxMugen = 1,
    QSyntaxLua = 2,
};

// Which tree an outline shows.
enum QSyntaxHierarchyMode : int {
    QSyntaxHierarchySections = 0,
    QSyntaxHierarchyVariables = 1,
};

// A language's vocabulary, loaded once from its syntax file and then only read.
class QSyntaxProperties
{
public:
    virtual ~QSyntaxProperties() = default;
    virtual bool fromFile(QString path) = 0;
};

// The outline of a document: an item model that a tree view shows directly,
// rebuilt from the whole text after editing pauses.
class QSyntaxHierarchy : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit QSyntaxHierarchy(QObject* parent = nullptr)
        : QAbstractItemModel(parent)
    {
    }

    virtual void fromText(const QString& text) = 0;
    // The line of an entry; whether it counts from 0 or 1 is the outline's.
    virtual int lineNo(const QModelIndex& index) = 0;
    // The entry covering a line, which counts from 0.
    virtual QModelIndex indexInLine(unsigned int line) = 0;
    virtual bool sectionExists(const QString& name) = 0;
    virtual QString findValue(const QString& section, const QString& key) = 0;
    // Survives rebuilds; only this changes it.
    virtual void setMode(QSyntaxHierarchyMode mode) { m_mode = mode; }

    QSyntaxHierarchyMode mode() const { return m_mode; }

signals:
    // After every rebuild of the tree.
    void updated();

private:
    QSyntaxHierarchyMode m_mode = QSyntaxHierarchySections;
};

// The base of the highlighters: it makes sure every highlighted line has its
// record for the processors to fill and the code editor to read, and keeps
// the engine version that the checks compare against.
class QSyntaxProcessor : public QSyntaxHighlighter
{
public:
    // The version every processor starts with: 1.1.
    static constexpr quint32 DefaultVersion = 0x1010000;

    // The outline, owned by the processor and living as long as it.
    virtual QSyntaxHierarchy* hierarchy() = 0;

    // Stores the packed engine version and always calls versionChanged(), so
    // that a caller can force a re-check by setting the same value again.
    void setVersion(unsigned int v);
    quint32 engineVersion() const { return version; }

    // Counts the error messages (not deprecations or warnings) stored in the
    // line records; it never re-checks text.
    int errorCount() const;

    // Every block user data of these documents is a line record.
    static QTextEditorBlockData* blockData(QTextBlockUserData* data)
    {
        return static_cast<QTextEditorBlockData*>(data);
    }

    const QSyntaxProcessorType type;
    QSyntaxProperties* const properties; // not owned; null for plain text

protected:
    QSyntaxProcessor(QTextDocument* document, QSyntaxProcessorType type,
        QSyntaxProperties* properties);

    // Every processor calls this first for each line.
    void highlightBlock(const QString& text) override;
    virtual void versionChanged() {}

    // Installs a fresh record on the line being highlighted.
    QTextEditorBlockData* initializeBlockData();

    quint32 version = DefaultVersion;
};
