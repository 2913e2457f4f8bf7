#pragma once

#include "app/intf_class.h"
#include "editors/echoguard.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class ImgEdit;
class QAction;
class QAnimSpriteWorkspace;
class QInterface;
class QOrganizableObject;
class QProject;
class QSprRender;
class QSprite;
class QSprites;

// The sprites editor's state kept with each archive, so that every open
// project has its own onion skin: a child of the archive, found by name, that
// dies with it. The animations editor reads it too.
class QSpritesEditorData : public QObject
{
    Q_OBJECT
public:
    explicit QSpritesEditorData(QSprites* sprites);

    // The archive's record, made on first use; null without an archive.
    static QSpritesEditorData* of(QSprites* sprites, bool create = false);

    bool onionSkin = false;
    // Archive position of the sprite drawn as onion skin.
    uint onionIndex = 0;
};

// The position of the first sprite after `from` (before it, searching
// backward) whose "group,index" text matches `text`; -1 when none does.
int findSpr(QSprites* sprites, int from, const QString& text,
    const QMap<QQuickFindOption, bool>& options);

// The editor of a project's sprite archive. It has no widget of its own: it
// draws the current sprite in the sprite view workspace, publishes the
// "Sprites" menu and the spr_* controls, and mirrors the current sprite into
// those controls. The current sprite is the archive's current position, so
// each project keeps its own selection.
class QSpritesEditor : public QInterfaceEditor
{
    Q_OBJECT
public:
    // Needs the sprite view workspace registered under its id.
    explicit QSpritesEditor(QInterface* intf);
    // Stores the frame-sprite toggle.
    ~QSpritesEditor() override;

    QInterfaceEditors id() override { return QEditorSprites; }
    const char* iconName() override { return "editor_sff"; }
    const char* name() override { return "sprites"; }
    bool isModified() override;
    QMenu* menuItem() override { return menu; }
    unsigned int areas() override { return 7; }
    QInterfaceWorkspaces workspace() override { return QWorkspaceAnimSprite; }
    QProjectFileType file() override { return QProjectFileSff; }
    void initialized() override;
    void activate(bool current) override;
    void deactivate() override;
    void reconfig() override;
    unsigned int projectTypes() override { return 255; }
    void setProject(QProject* project) override;
    QTranslationID translationID() override { return 69; }
    void retranslate(QTranslationUnit* unit) override;
    // kind 1 names a palette, anything else a sprite.
    void navigateTo(int file, int position, int kind) override;

    // Enables the actions and controls that need a current sprite.
    void updateEnabled();
    // After any change of the number or order of sprites.
    void updateRange();
    void updateOnionRange();
    // The axis controls, negated when reverse_spr_axis is set.
    void setAxis(int x, int y);
    void setAxisX(int x);
    void setAxisY(int y);

    // The start folder of the image, export and import dialogs.
    QString imgPath() const;

    QSprites* archive() const { return sprites; }
    QSpritesEditorData* editorData() const { return data; }
    QAction* frameSpriteAction() const { return frameSprAct; }
    ImgEdit* imageEditor() const { return imgEdit; }

signals:
    void enabled(bool enabled);
    void setSelPos(int value);
    void setPosText(QString text);
    void setGroup(int value);
    void setNumber(int value);
    void setX(int value);
    void setY(int value);
    void setDecLoad(bool checked);
    void setSwitchPal(bool checked);
    void setTrans(bool checked);
    void setInfoText(QString text);
    void setOnionSkin(bool checked);
    void setOnionSelPos(int value);
    void setOnionText(QString text);

public slots:
    void clear() override;
    void open() override;
    void save() override;
    void saveAs() override;
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void find(const QString& text, const QMap<QQuickFindOption, bool>& options) override;
    void replace(const QString& source, const QString& dest,
        const QMap<QQuickFindOption, bool>& options, bool all) override;
    // Selects a sprite; an unchanged position still refreshes the controls.
    void definePos(int pos);

private slots:
    void updateSel();
    void orderMustBeChanged(QList<uint> sprites);
    void dataSharing(QList<uint>& items);
    void axisChanged(QPoint axis);
    void cursorChanged(QPoint pos);
    void orgChanged(bool secondary);
    QOrganizableObject* orgObject(bool secondary);
    void setSprite(QImage& image);
    void changeSprite(QImage& image);
    void imgEditClosed();
    void prevSpr();
    void nextSpr();
    void add();
    void del();
    void openImg();
    void saveImg();
    void saveImgAlign();
    void crop();
    void imgEditor();
    void splitRGB();
    void duplicate();
    void delGroup();
    void renameGroup();
    void fileExport();
    void fileImport();
    void projImport();
    void sheetImport();
    void alignTools();
    void frameSpr(bool checked);
    void selPosChanged(int value);
    void prevGrp();
    void grpChanged(int value);
    void nextGrp();
    void numChanged(int value);
    void xChanged(int value);
    void yChanged(int value);
    void axisLeft();
    void axisUp();
    void axisRight();
    void axisDown();
    void decLoadChanged(bool checked);
    void transChanged(bool checked);
    void switchPalChanged(bool checked);
    void onionSkinChanged(bool checked);
    void onionSelPosChanged(int value);
    void alignTopLeft();
    void alignTopRight();
    void alignBotLeft();
    void alignBotRight();
    void alignTopCenter();
    void alignBotCenter();
    void alignCenterCenter();
    void alignCenterLeft();
    void alignCenterRight();

private:
    using Guard = EchoGuard;

    // The sprite the renderer shows, when it is still one of the archive's
    // (a removal may have deleted it under the renderer).
    QSprite* currentSprite() const;
    bool workspaceActive() const;
    // Status fields 1 and 2: the guides and the archive's version.
    void showGuidesAndVersion();
    // Adds `count` images as new sprites after the current one, numbered
    // quickly or through the numbering dialog; `image(i)` gives the i-th.
    void addImages(int count, const std::function<QImage(int)>& image);
    // Positions the image's (W*xPart/2, H*yPart/2) point on the guides.
    void alignWith(int xPart, int yPart);
    // The palettes panel, when the registered one takes these calls.
    bool palettesDefinePos(int pos);
    void palettesUpdateRange();

    QInterface* intf;
    QMenu* menu = nullptr;
    QSprRender* renderer = nullptr;
    QAnimSpriteWorkspace* work = nullptr;
    QProject* project = nullptr;
    QPointer<QSprites> sprites;
    QPointer<QSpritesEditorData> data;
    int guard = 0;
    QAction* frameSprAct = nullptr;
    ImgEdit* imgEdit = nullptr;
};
