#pragma once

#include "app/intf_class.h"
#include "mugen/anim.h"
#include "mugen/proj.h"
#include "mugen/spr.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QList>
#include <QListView>
#include <QPixmap>
#include <QPointer>

class QAnimSpriteWorkspace;
class QInterface;

// One thumbnail: a sprite's picture reduced to the configured size and the
// sprite's index within its group.
struct QThumb {
    QPixmap image;
    int number = 0;
};

// The pictures of one sprite group in archive order: the number as display
// text, the picture as decoration. Only the panel fills it.
class QThumbModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QList<QThumb>& thumbs() const { return items; }
    void clear();
    // Appends and announces every thumb at once.
    void append(const QList<QThumb>& thumbs);

private:
    QList<QThumb> items;
};

// The group the panel last showed for a project, kept on the project's
// animations as a child object so it lives and dies with them.
class QThumbnailsData : public QObject
{
    Q_OBJECT
public:
    explicit QThumbnailsData(QAnimations* animations);

    // The one attached to `animations`; null when there is none yet.
    static QThumbnailsData* of(QAnimations* animations);

    int group = 0;
};

// The side panel that shows one sprite group of the current project as
// pictures and turns the chosen ones into animation frames, into a new
// animation or into image files.
class QThumbnailsEditor : public QInterfaceExtraEditor
{
    Q_OBJECT
public:
    // Registers the thumb_* actions and controls with the controller; takes
    // the sprite view workspace the controller holds already.
    explicit QThumbnailsEditor(QInterface* intf);
    ~QThumbnailsEditor() override;

    QInterfaceExtraEditors id() override { return QExtraThumbnails; }
    const char* name() override { return "thumbnails"; }
    bool isModified() override { return false; }
    void activate(bool shown) override;
    void reconfig() override { }
    void setProject(QProject* project) override;
    QTranslationID translationID() override { return 305; }
    void retranslate(QTranslationUnit*) override { }

    // enabled(true) while the group list holds a group.
    void updateEnabled();

    QComboBox* groupList() const { return grpList; }
    QListView* view() const { return thumbView; }
    QThumbModel* model() const { return thumbModel; }
    QThumbnailsData* data() const { return thumbData; }

signals:
    void enabled(bool enabled);
    void setGroup(int value);

public slots:
    void grpChanged(int value);
    void add();
    void addAll();
    void newAnim();
    void newAnimAll();
    void save();

private:
    // The sprite numbers of the chosen thumbnails, in the order the
    // selection lists them, or of all in list order.
    QList<int> selectedNumbers() const;
    QList<int> allNumbers() const;
    // Those numbers, then the animations editor made current.
    QList<int> toAnimationEditor(bool all);
    void addFrames(const QList<int>& numbers);
    void makeAnimation(const QList<int>& numbers, bool evenEmpty);

    QInterface* intf;
    QAnimSpriteWorkspace* work = nullptr;
    // Guarded: a project may go before the controller points the panel
    // at another one.
    QPointer<QProject> project;
    QPointer<QComboBox> grpList;
    QPointer<QListView> thumbView;
    QThumbModel* thumbModel = nullptr;
    QPointer<QThumbnailsData> thumbData;
    QPointer<QAnimations> animations;
    QPointer<QSprites> sprites;
    bool ready = true;
};
