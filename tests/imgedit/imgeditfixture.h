#pragma once

// The image editor window offscreen: its four dialogs answered by a fake,
// message boxes by a PromptRecorder, and pictures built straight on its
// canvas.

#include "imgfixture.h"
#include "promptrecorder.h"

#include "imgedit/imgedit.h"
#include "imgedit/imgeditdlgs.h"
#include "imgedit/imgeditpal.h"
#include "imgedit/imgrender.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QSpinBox>

#include <memory>
#include <optional>

// Scripted answers; an unset answer is a cancelled dialog. Records what the
// window preset.
class FakeImgDialogs : public QImgEditDialogs
{
public:
    FakeImgDialogs() { m_previous = install(this); }
    ~FakeImgDialogs() override { install(m_previous); }

    std::optional<RotImgInfo> rotAnswer;
    std::optional<ImgResizeInfo> resizeAnswer;
    std::optional<ImgInfo> infoAnswer;
    std::optional<QSubItem> itemAnswer;
    int asked = 0;
    int presetFormat = -1;
    QSize presetSize;

    std::optional<RotImgInfo> rotImg(QWidget*) override
    {
        ++asked;
        return rotAnswer;
    }
    std::optional<ImgResizeInfo> imgResize(QWidget*, QSize size) override
    {
        ++asked;
        presetSize = size;
        return resizeAnswer;
    }
    std::optional<ImgInfo> imgInfo(QWidget*, int format, QSize size) override
    {
        ++asked;
        presetFormat = format;
        presetSize = size;
        return infoAnswer;
    }
    std::optional<QSubItem> grpIdx(QWidget*) override
    {
        ++asked;
        return itemAnswer;
    }

private:
    QImgEditDialogs* m_previous;
};

struct EditorFixture {
    PromptRecorder prompts;
    FakeImgDialogs dialogs;
    std::unique_ptr<ImgEdit> edit = std::make_unique<ImgEdit>();

    QImageRender* render() { return edit->renderer(); }
    QImageCanvas* canvas() { return edit->renderer()->canvas(); }
    QImageLayers* layers() { return canvas()->layers(); }
    QUndoStack* undo() { return canvas()->undoStack(); }
    QListView* list() { return edit->findChild<QListView*>(QStringLiteral("layersList")); }
    QComboBox* blending() { return edit->findChild<QComboBox*>(QStringLiteral("blending")); }
    QSpinBox* opacity() { return edit->findChild<QSpinBox*>(QStringLiteral("opacity")); }
    QAction* action(const char* key) { return (*edit->actionManager())[QLatin1String(key)]; }
    void trigger(const char* key) { action(key)->trigger(); }
    int selectedRow()
    {
        const QModelIndexList rows = list()->selectionModel()->selectedIndexes();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    QImageLayer* at(int row) { return layers()->at(unsigned(row)); }

    // A picture of `count` layers named "L0" (bottom) up to "L<count-1>"
    // (top), each filled with its number plus one, no undo history, the top
    // row selected and active, as the opening commands leave it.
    void picture(QImageCanvasFormat format, QSize size, int count)
    {
        canvas()->setFormat(format, false);
        canvas()->setSize(size, QPoint(0, 0), false);
        for (int i = 0; i < count; ++i) {
            QImage image = format == QImageCanvasIndexed
                ? indexedImage(size.width(), size.height(), uchar(i + 1))
                : argbImage(size.width(), size.height(), 0xFF000000u | uint(i + 1));
            canvas()->newRasterLayer(&image)->setName(QStringLiteral("L%1").arg(i), false);
        }
        undo()->clear();
        list()->setCurrentIndex(layers()->index(0, 0));
    }
};
