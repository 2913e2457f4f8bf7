#pragma once

#include "editors/echoguard.h"
#include "texteditors/txtdoced.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class AnimEditTxt;
class QAction;
class QAnimSpriteWorkspace;
class QAnimation;
class QAnimationFrame;
class QAnimations;
class QMenu;
class QOrganizableObject;
class QProject;
class QSprRender;

// The frame playback aims at after the animation's current frame: the next
// one, or after the last the loop-start frame when one is known (loopStart
// >= 0); null otherwise.
QAnimationFrame* nextFrm(QAnimation* animation, int loopStart);

// The first animation after `from` (before it, searching backward) whose
// number equals the text (or, as a regular expression, matches in it) or
// whose name contains it; always case-sensitive. -1 when none.
int findAnim(QAnimations* animations, int from, const QString& text,
    const QMap<QQuickFindOption, bool>& options);

// The editor of a project's animation list (the AIR text). In animation mode
// it shows the current animation in the sprite view workspace, mirrors the
// current frame into the air_* controls and writes every edit through the
// element model of the text, so each change is one undo step of the text. In
// text mode (air_text_mode checked) the same document is edited in the text
// workspace.
class QAnimationsEditor : public QTextDocumentEditor
{
    Q_OBJECT
public:
    explicit QAnimationsEditor(QInterface* intf);
    ~QAnimationsEditor() override;

    QInterfaceEditors id() override { return QEditorAnimations; }
    const char* iconName() override { return "editor_air"; }
    const char* name() override { return "animations"; }
    bool isModified() override;
    QMenu* menuItem() override { return menu; }
    unsigned int areas() override { return 7; }
    QInterfaceWorkspaces workspace() override;
    QProjectFileType file() override { return QProjectFileAir; }
    void activate(bool current) override;
    void deactivate() override;
    void reconfig() override;
    unsigned int projectTypes() override { return 239; }
    void setProject(QProject* project) override;
    QTranslationID translationID() override { return 140; }
    void retranslate(QTranslationUnit* unit) override;
    QSyntaxTextEditor* textEditor() override;
    // Switches to text mode and shows the line.
    void navigateTo(int file, int column, int line) override;

    void updateEnabled();
    void updateFrameEnabled();
    void updateRange();
    void updateFrameRange();
    void updateCurrLine();

    QAnimations* animations() const { return anims; }
    bool isPlaying() const { return playing; }
    AnimEditTxt* textWindow() const { return txtWindow; }

    // Playback pacing and observation, replaceable by tests: the sleep of
    // each tick (milliseconds) and a call after each tick's frame step.
    std::function<void(unsigned long)> sleeper;
    std::function<void()> tickHook;

signals:
    void enabled(bool enabled);
    void enabled2(bool enabled);
    void enableNew(bool enabled);
    void frameEnabled(bool enabled);
    void transEnabled(bool enabled);
    void setSelPos(int value);
    void setPosText(QString text);
    void setNumber(int value);
    void setName(QString text);
    void setFrameSelPos(int value);
    void setFramePosText(QString text);
    void setFrameGrp(int index);
    void setFrameNum(int index);
    void setFrameX(int value);
    void setFrameY(int value);
    void setFrameTime(int value);
    void setFrameFlip(int index);
    void setFrameTrans(int index);
    void setFrameSrc(int value);
    void setFrameDst(int value);
    void setFrameLoop(bool checked);
    void setFrameScaleX(double value);
    void setFrameScaleY(double value);
    void setFrameAngle(double value);
    void setFrameIBlend(bool checked);
    void setFrameIOffset(bool checked);
    void setFrameIScale(bool checked);
    void setFrameIAngle(bool checked);

public slots:
    void clear() override;
    void open() override;
    void save() override;
    void saveAs() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void find(const QString& text, const QMap<QQuickFindOption, bool>& options) override;
    void replace(const QString& source, const QString& dest,
        const QMap<QQuickFindOption, bool>& options, bool all) override;
    void definePos(int pos);

private slots:
    void updated(bool countChanged);
    void modified(bool modified);
    void cursorChanged(QPoint pos) override;
    void updateSel();
    void forceStop();
    void axisChanged(QPoint axis);
    void orgChanged(bool secondary);
    QOrganizableObject* orgObject(bool secondary);
    void prevAnim();
    void nextAnim();
    void prevFrame();
    void nextFrame();
    void clsnModeExit();
    void add();
    void del();
    void duplicate();
    void editText();
    void txtModeChanged(bool checked);
    void saveGIF();
    void playChanged(bool checked);
    void stopChanged(bool checked);
    void frameAdd();
    void frameDel();
    void frameAllTime();
    void frameAllFlip();
    void frameAllTrans();
    void frameAlign();
    void clsnAdd1Changed(bool checked);
    void clsnAdd2Changed(bool checked);
    void clsnDel();
    void clsnDelAll();
    void clsnDelAllAnim();
    void clsnSwType();
    void clsnSwDef();
    void clsnPrev();
    void clsnAllInst();
    void projImport();
    void selPosChanged(int value);
    void numChanged(int value);
    void nameChanged(QString text);
    void frameSelPosChanged(int value);
    void frameGrpChanged(int value);
    void frameNumChanged(int value);
    void frameXChanged(int value);
    void frameYChanged(int value);
    void axisLeft();
    void axisUp();
    void axisRight();
    void axisDown();
    void frameTimeChanged(int value);
    void frameFlipChanged(int index);
    void frameTransChanged(int index);
    void frameSrcChanged(int value);
    void frameDstChanged(int value);
    void frameLoopChanged(bool checked);
    void frameScaleXChanged(double value);
    void frameScaleYChanged(double value);
    void frameAngleChanged(double value);
    void frameIBlendChanged(bool checked);
    void frameIOffsetChanged(bool checked);
    void frameIScaleChanged(bool checked);
    void frameIAngleChanged(bool checked);
    void updateFromText(QString text);
    void animChanged();
    void extraAxisChanged(QPoint axis);
    void extraAxisMoved();

private:
    using Guard = EchoGuard;

    void linkWhileActive(bool on);

    // The frame or animation the property slots write: null while inactive,
    // while the guard is up, or when the renderer holds none.
    QAnimationFrame* editableFrame() const;
    void editShownFrame(const std::function<void(QAnimationFrame*)>& edit);
    bool copyToFollowingFrames(
        const std::function<void(QAnimationFrame* to, const QAnimationFrame* from)>& copy);
    QAnimation* editableAnimation() const;
    bool workspaceActive() const;
    bool isVersion11() const;
    // The renderer's frame shown again with its sprite's own palette.
    void reshowFrame();
    void setPaletteOfSprite();
    // The frame label "0 / 0" and every frame control at zero.
    void clearFrameControls();
    void moveBy(int dx, int dy);
    // Removes every box declaration of a frame.
    static void removeBoxes(QAnimationFrame* frame);
    QObject* organizer() const;
    QObject* thumbnails() const;

public:
    QString gifPath() const;

private:
    QMenu* menu = nullptr;
    QSprRender* renderer = nullptr;
    QAnimSpriteWorkspace* animWork = nullptr;
    QProject* project = nullptr;
    QAnimations* anims = nullptr;
    int guard = 0;
    bool lineFollow = true;
    bool playing = false;
    QAction* textModeAct = nullptr;
    QAction* playAct = nullptr;
    QAction* stopAct = nullptr;
    QAction* clsn1Act = nullptr;
    QAction* clsn2Act = nullptr;
    AnimEditTxt* txtWindow = nullptr;
};
