#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QSyntaxProcessor;
class QTextDocument;
class QTextEditor;

// A field of a snippet: a named placeholder ("@" and the name) in the code
// that the user fills in when the snippet is inserted.
class QSnipField
{
public:
    virtual ~QSnipField() = default;
    // The kind word written to the `type` attribute.
    virtual QString type() const = 0;
    // The attributes written after `type`, already escaped; empty for none.
    virtual QString attr() const = 0;

    QString name;
    QString title;
};

// A text, whole-number or decimal input; any other kind word read from a
// file is kept as it stands and written back unchanged.
class QRegularSnipField : public QSnipField
{
public:
    explicit QRegularSnipField(const QString& kind)
        : kind(kind)
    {
    }
    QString type() const override { return kind; }
    QString attr() const override { return QString(); }

    QString kind;
};

// A drop-down of fixed values, each list held as one comma-separated text.
class QComboSnipField : public QSnipField
{
public:
    QComboSnipField(const QString& values, const QString& titles)
        : values(values)
        , titles(titles)
    {
    }
    QString type() const override { return QStringLiteral("items"); }
    QString attr() const override;

    QString values;
    QString titles;
};

// The editor's field list; owns its fields.
class QSnipFieldsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    ~QSnipFieldsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Appends and takes ownership.
    void add(QSnipField* field);
    // Moves one field; out-of-range rows do nothing.
    void move(unsigned int from, unsigned int to);
    // Removes and destroys field i; out of range does nothing.
    void remove(unsigned int i);
    // Field i, or null out of range.
    QSnipField* at(unsigned int i) const;
    int size() const { return int(fields.size()); }

private:
    QList<QSnipField*> fields;
};

// The add-field dialog of the snippet editor.
class SnipFieldDlg : public QDialog
{
    Q_OBJECT
public:
    explicit SnipFieldDlg(QWidget* parent = nullptr);

    // A new field from the inputs; the caller owns it.
    QSnipField* getField() const;

    QLineEdit* name = nullptr;
    QLineEdit* title = nullptr;
    QComboBox* type = nullptr;
    QLabel* valuesLb = nullptr;
    QLabel* titlesLb = nullptr;
    QPlainTextEdit* values = nullptr;
    QPlainTextEdit* titles = nullptr;

private slots:
    void on_type_currentIndexChanged(int index);
};

// The snippet editor: the code of one snippet with its fields. It is opened
// either on a snippet file or on a starting text; the caller says which, so a
// selected text that happens to name a file is still taken as text.
class SnipDlg : public QDialog
{
    Q_OBJECT
public:
    enum Source { OpenFile, FromText };

    SnipDlg(QWidget* parent, const QString& source, Source kind);
    ~SnipDlg() override;

    // The snippet as the bytes of its file would read, decoded.
    QString toString() const;
    // The file Save writes without asking; empty when it will ask.
    QString path() const { return m_path; }
    QString snippetName() const { return m_name; }
    QSnipFieldsModel* fields() const { return m_fields; }

    QPushButton* saveBut = nullptr;
    QPushButton* previewBut = nullptr;
    QPushButton* saveTSBut = nullptr;
    QPushButton* insertBut = nullptr;
    QPushButton* add = nullptr;
    QPushButton* del = nullptr;
    QPushButton* up = nullptr;
    QPushButton* down = nullptr;
    QTextEditor* snipEdit = nullptr;
    QListView* snipFields = nullptr;

private slots:
    void on_saveBut_clicked();
    void on_previewBut_clicked();
    void on_saveTSBut_clicked();
    void on_insertBut_clicked();
    void on_add_clicked();
    void on_del_clicked();
    void on_up_clicked();
    void on_down_clicked();

private:
    void readFile(const QString& file);
    int selectedRow() const;

    QTextDocument* m_document = nullptr;
    QSyntaxProcessor* m_processor = nullptr;
    QSnipFieldsModel* m_fields = nullptr;
    QString m_path;
    QString m_name;
};

// Writes `text` in UTF-8 through a save file, so a failed write leaves the
// old file whole; a failure is shown once as a warning. True when written.
bool writeSnippetText(QWidget* parent, const QString& file, const QString& text);
