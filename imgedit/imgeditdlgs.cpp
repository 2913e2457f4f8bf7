#include "imgeditdlgs.h"

namespace {

QImgEditDialogs* installed = nullptr;

// Runs a dialog modally and reads its answer while it still exists.
template<typename Dialog, typename Read>
auto run(Dialog& dialog, Read read) -> std::optional<decltype(read(dialog))>
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return read(dialog);
}

} // namespace

QImgEditDialogs* QImgEditDialogs::instance()
{
    static QImgEditDialogs real;
    return installed ? installed : &real;
}

QImgEditDialogs* QImgEditDialogs::install(QImgEditDialogs* dialogs)
{
    QImgEditDialogs* previous = installed;
    installed = dialogs;
    return previous;
}

std::optional<RotImgInfo> QImgEditDialogs::rotImg(QWidget* parent)
{
    RotImgDlg d(parent);
    return run(d, [](RotImgDlg& x) { return x.getInfo(); });
}

std::optional<ImgResizeInfo> QImgEditDialogs::imgResize(QWidget* parent, QSize size)
{
    ImgResizeDlg d(parent, size);
    return run(d, [](ImgResizeDlg& x) { return x.getInfo(); });
}

std::optional<ImgInfo> QImgEditDialogs::imgInfo(QWidget* parent, int format, QSize size)
{
    ImgInfoDlg d(parent, format, size);
    return run(d, [](ImgInfoDlg& x) { return x.info(); });
}

std::optional<QSubItem> QImgEditDialogs::grpIdx(QWidget* parent)
{
    GrpIdxDlg d(parent);
    return run(d, [](GrpIdxDlg& x) { return x.subItem(); });
}
