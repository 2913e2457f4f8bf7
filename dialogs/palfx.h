#pragma once

#include "app/shellfactories.h"
#include "foundation/pal.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTimer>

class QImageWidget;
class QModelIndex;
class QSprites;
class QXmlParser;
class Ui_PalFXDlg;

// One preview tick of a PalFX effect: the 256 entries of `source` as the
// engine shows them `tick` ticks after the effect began. Alpha is kept.
void palFXTick(const QRGBA (&source)[256], QRGBA (&result)[256], const QPalFXValues& fx, int tick);

// Reads a PalFX template: the root must be `palfx`; then every start element
// at any depth, in document order, that names controls gives the settings of
// those controls as (control object name, value) pairs, the check box
// `invert` as 1 or 0. Stops at the end or at the first XML error, which the
// caller finds on the reader. False, with nothing added, when the document
// does not reach a `palfx` root.
bool readPalFXTemplate(QXmlParser& xml, QList<QPair<QString, int>>& settings);

// The templates of the PalFX folder by name: every plain file once, named
// without its last suffix. Read once at construction.
class QPalFXModel : public QAbstractListModel
{
public:
    QPalFXModel(QObject* parent, const QString& folder);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The untranslated name of a row, which names its file; empty outside.
    QString name(int row) const;

private:
    QStringList names;
};

// Composes the parameters of a PalFX state controller while they animate on a
// sprite of the archive. Accepted through "Insert in the editor"; the caller
// then reads the public members. Changes nothing in the project.
class PalFXDlg : public QDialog
{
    Q_OBJECT

public:
    PalFXDlg(QWidget* parent, QSprites* sprites, const QString& folder);
    ~PalFXDlg() override;

    int add[3];
    int mul[3];
    int sinAdd[3];
    int sinPeriod;
    int colorLevel;
    bool invertAll;

    QPalFXValues values() const;
    // Ticks since the preview last restarted.
    int tick() const { return ticks; }
    QImageWidget* preview() const { return image; }

public slots:
    void templClick(const QModelIndex& index);
    void defClicked();
    void selChanged(int index);
    void timerOut();

private slots:
    void on_horizontalSlider_valueChanged(int value);
    void on_pushButton_2_clicked();

    void aRChanged(int value) { add[0] = value; }
    void aGChanged(int value) { add[1] = value; }
    void aBChanged(int value) { add[2] = value; }
    void mRChanged(int value) { mul[0] = value; }
    void mGChanged(int value) { mul[1] = value; }
    void mBChanged(int value) { mul[2] = value; }
    void sRChanged(int value) { sinAdd[0] = value; }
    void sGChanged(int value) { sinAdd[1] = value; }
    void sBChanged(int value) { sinAdd[2] = value; }
    void pChanged(int value) { sinPeriod = value; }
    void cChanged(int value) { colorLevel = value; }
    void iChanged(bool value) { invertAll = value; }

private:
    void restart();

    Ui_PalFXDlg* ui;
    QSprites* sprites;
    QString folder;
    QTimer timer;
    QImageWidget* image;
    QRGBA source[256];
    int ticks = 0;
};
