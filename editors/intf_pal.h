#pragma once

#include "app/intf_class.h"
#include "foundation/pal.h"
#include "mugen/spr.h"
#include "render/palwidget.h"
#include "dialogs/paldlgs.h"
#include "render/sprrender.h"

#include <QModelIndex>
#include <QPointer>

class QAction;
class QInterface;
class QMenu;
class QProject;

// The side panel beside the sprites editor that lists, edits, loads, saves
// and applies the palettes of the current project's sprite archive. It owns
// no document: the current palette position lives in the archive, shared
// with the sprites editor and the sprite view. Every change of colours,
// numbers or assignments goes through the archive's own undoable operations;
// the panel's undo and redo step through the palette grid's short history
// and write each step back as a new change.
class QPalettesEditor : public QInterfaceExtraEditor
{
    Q_OBJECT
public:
    // Registers the pal_* actions and controls, and inserts the "Palettes"
    // menu before the menu bar's sixth entry.
    explicit QPalettesEditor(QInterface* intf);
    ~QPalettesEditor() override;

    QInterfaceExtraEditors id() override { return QExtraPalettes; }
    const char* name() override { return "palettes"; }
    bool isModified() override { return false; }
    void activate(bool shown) override;
    void deactivate() override;
    void reconfig() override { }
    // Does not redraw: the next activate(true) does.
    void setProject(QProject* project) override;
    QTranslationID translationID() override { return 116; }
    void retranslate(QTranslationUnit* unit) override;

    // Shows the palette at a position: the scroll bar moves without
    // reacting, then the palette is selected.
    Q_INVOKABLE void definePos(int position);
    // After the palette list changed: the scroll bar's range, a position
    // outside the list moved to the last palette (0 when there is none),
    // the enabling and the view.
    Q_INVOKABLE void updateRange();
    Q_INVOKABLE void updateEnabled();

    // The palette at the archive's current palette position; null when the
    // position names none.
    Q_INVOKABLE QSpritePalette* currentPalette() const { return currPal; }

    QMenu* menu() const { return palMenu; }
    QPaletteWidget* view() const { return palView; }
    RemapDlg* remapWindow() const { return remapDlg; }
    QSprites* archive() const { return sprites; }

    // Read directly by the sprites editor (its group and index preset the
    // add-sprite dialog). Guarded: an undo in the archive may delete it
    // before the panel hears of it.
    QPointer<QSpritePalette> currPal;

signals:
    void enabled(bool on);
    void setSelPos(int position);
    void setPosText(const QString& text);
    void setGroup(int group);
    void setNumber(int number);
    void setColorCount(ushort count);

public slots:
    void prevPal();
    void nextPal();
    void clear();
    void clearUnused();
    void add();
    void del();
    void delDupl();
    void open();
    void save();
    void switchCount();
    void remap();
    void undo();
    void redo();
    void switchColor();
    void pickColor(bool checked);
    void setColor();
    void setSprPal();
    void setGrpPal();
    void advanced();
    void selPosChanged(int v);
    void prevGrp();
    void grpChanged(int v);
    void nextGrp();
    void numChanged(int v);
    void remapChanged(const QModelIndex& from, const QModelIndex& to);
    void changed();
    void colorCaptured(uchar index);
    void colorDblClicked(ushort index);
    void colorMoved(ushort src, ushort dst);
    // Colours from the advanced palette editor; the pointer lives only
    // during the call.
    void setPalette(QRGBPal* colours);

private:
    // Raises the busy counter for its lifetime.
    class Busy
    {
    public:
        explicit Busy(QPalettesEditor* e)
            : e(e)
        {
            ++e->busy;
        }
        ~Busy() { --e->busy; }
        Q_DISABLE_COPY(Busy)

    private:
        QPalettesEditor* e;
    };

    int position() const;
    int paletteCount() const;
    // The palette at the current position, null when there is none.
    QSpritePalette* current() const;
    // Makes the sprites editor current unless it is.
    void toSpritesEditor();
    // Copies the view palette into the current palette (one undo step).
    void writeBack();
    void redraw();
    QRGBPalette* viewPalette() const;
    // The sprites editor's own definePos, reached by name.
    void refreshSpritesEditor();
    QWidget* mainWindow() const;
    QString startFolder() const;
    // Assigns the current palette to the sprites `take` accepts, one undo
    // step.
    template<class Pred> void applyToSprites(Pred take);

    QInterface* intf;
    QMenu* palMenu = nullptr;
    QAction* pickAction = nullptr;
    QAction* remapAction = nullptr;
    QPointer<QSprRender> render;
    QProject* project = nullptr;
    QPointer<QSprites> sprites;
    QPointer<QRemapModel> remapModel;
    // Guarded: a child of the main window, which may go first.
    QPointer<RemapDlg> remapDlg;
    // The view palette is the grid's own palette object, reached through it.
    QPointer<QPaletteWidget> palView;
    int busy = 0;
};
