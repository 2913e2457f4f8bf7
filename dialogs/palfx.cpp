/*
 * Animates a palette effect on a sprite while the user tunes its parameters by hand or loads them
 * from XML templates. The controls are the single way in: templates and defaults set the controls,
 * whose slots copy the values into the dialog's public fields. On each timer tick the fields are
 * gathered into one value, applied to the sprite's unchanged palette and shown on the image
 * widget. Picking a template, the defaults or another sprite starts the animation again from tick
 * 0, while turning a single control lets it run on.
 */
#include "palfx.h"

#include "foundation/dirutils.h"
#include "foundation/xmlparser.h"
#include "mugen/spr.h"
#include "render/imgwidget.h"
#include "ui_palfx.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

// Cuts the fraction, so 254.9 gives 254. The range is tested while the value is still a double,
// because converting one too large for int is undefined.
int clampByte(double v)
{
    const double t = std::trunc(v);
    return t < 0 ? 0 : t > 255 ? 255 : int(t);
}

// The names the shipped templates carry, listed so that catalogues hold their
// translations.
const struct {
    const char* source;
    const char* comment;
} standardTemplates[] = {
    QT_TRANSLATE_NOOP3("QPalFXModel", "Blue - Violet - Crimson Burn", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Shock (bluish)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Shock (Black & White)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Dust - Gray Burn", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Evil (purple)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Evil (red)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Fire", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Ice", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Red - Blood Burn", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Poison (purple)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Poison (green)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Yellow - Orange Burn", "PalFX"),
};

// An attribute as a base-10 integer; empty or non-numeric text reads as 0.
int number(const QXmlStreamAttributes& attributes, const char* name, int absent)
{
    // The fallback covers a missing attribute only: for mul, no red at all gives 256, but red="x"
    // gives 0.
    const QLatin1String key(name);
    if (!attributes.hasAttribute(key))
        return absent;
    bool ok = false;
    const int v = attributes.value(key).toString().toInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace

// The order is colour level, inversion, add plus sine, then multiply. For (200, 100, 60) at level
// 128 the mean is 120 and red becomes 120 + 80 * 128 / 256 = 160; inverted it is 95; with add 20,
// no sine and mul 512 it ends at 230.
void palFXTick(const QRGBA (&source)[256], QRGBA (&result)[256], const QPalFXValues& fx, int tick)
{
    // One full wave takes sinPeriod ticks: period 4 gives about 0, 1, 0, -1. With period 1 the
    // sine stays at about 0, so sinAdd has no visible effect.
    const double s = std::sin(double(tick) * 6.283185307179586 / double(fx.sinPeriod));
    for (int i = 0; i < 256; ++i) {
        const QRGBA& c = source[i];
        const int in[3] = { c.r, c.g, c.b };
        const int m = (in[0] + in[1] + in[2]) / 3;
        int out[3];
        for (int k = 0; k < 3; ++k) {
            // Truncated toward zero like the engine: a shift would floor.
            int x = clampByte(m + (in[k] - m) * fx.colorLevel / 256);
            if (fx.invertAll)
                x = 255 - x;
            // Clamped only after the multiplication: 200 with add 100 and mul 128 gives 150,
            // whereas cutting the sum to 255 first would give 127.
            out[k] = clampByte(
                (double(x + fx.add[k]) + s * double(fx.sinAdd[k])) * double(fx.mul[k]) / 256.0);
        }
        result[i].r = uchar(out[0]);
        result[i].g = uchar(out[1]);
        result[i].b = uchar(out[2]);
        result[i].a = c.a;
    }
}

bool readPalFXTemplate(QXmlParser& xml, QList<QPair<QString, int>>& settings)
{
    if (!xml.start("palfx"))
        return false;
    // The keys must equal the object names of the dialog's controls, since templClick looks the
    // spin boxes up by them.
    auto put = [&settings](const char* control, int value) {
        settings.append({ QString::fromLatin1(control), value });
    };
    while (!xml.reader.atEnd()) {
        if (xml.nextElem() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.reader.name();
        const QXmlStreamAttributes a = xml.reader.attributes();
        if (name == u"add") {
            put("addR", number(a, "red", 0));
            put("addG", number(a, "green", 0));
            put("addB", number(a, "blue", 0));
        } else if (name == u"mul") {
            // An element sets all its channels, so one with only red="128" puts green and blue
            // back to 256. An element absent from the file adds no pair, and its controls keep
            // their values.
            put("mulR", number(a, "red", 256));
            put("mulG", number(a, "green", 256));
            put("mulB", number(a, "blue", 256));
        } else if (name == u"sin") {
            put("sinR", number(a, "red", 0));
            put("sinG", number(a, "green", 0));
            put("sinB", number(a, "blue", 0));
            put("period", number(a, "period", 1));
        } else if (name == u"color") {
            put("color", number(a, "value", 256));
        } else if (name == u"invert") {
            // A bare invert element means on; with a value, only the exact text "true" does, so
            // "1" or "True" turns it off.
            const bool on = !a.hasAttribute(QLatin1String("value"))
                || a.value(QLatin1String("value")) == u"true";
            put("invert", on ? 1 : 0);
        }
    }
    return true;
}

QPalFXModel::QPalFXModel(QObject* parent, const QString& folder)
    : QAbstractListModel(parent)
{
    for (const auto& name : standardTemplates)
        QCoreApplication::translate("QPalFXModel", name.source, name.comment);
    // Only the last suffix goes: "a.b.xml" is listed as "a.b", and templClick adds ".xml" again.
    for (const QFileInfo& file : plainFiles(folder))
        names << file.completeBaseName();
}

int QPalFXModel::rowCount(const QModelIndex&) const
{
    return int(names.size());
}

QVariant QPalFXModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= names.size() || role != Qt::DisplayRole)
        return QVariant();
    // A name comes from the file system; Qt 6 takes translation sources as
    // UTF-8, so a name outside ASCII still finds its translation.
    return QCoreApplication::translate(
        "QPalFXModel", names.at(index.row()).toUtf8().constData(), "PalFX");
}

QString QPalFXModel::name(int row) const
{
    return row >= 0 && row < names.size() ? names.at(row) : QString();
}

PalFXDlg::PalFXDlg(QWidget* parent, QSprites* sprites, const QString& folder)
    : QDialog(parent)
    , ui(new Ui_PalFXDlg)
    , sprites(sprites)
    , folder(folder)
{
    ui->setupUi(this);
    adjustSize();
    ui->templates->setModel(new QPalFXModel(ui->templates, folder));
    image = new QImageWidget;
    ui->box->setWidget(image);

    const QPair<QSpinBox*, void (PalFXDlg::*)(int)> spins[] = {
        { ui->addR, &PalFXDlg::aRChanged },
        { ui->addG, &PalFXDlg::aGChanged },
        { ui->addB, &PalFXDlg::aBChanged },
        { ui->mulR, &PalFXDlg::mRChanged },
        { ui->mulG, &PalFXDlg::mGChanged },
        { ui->mulB, &PalFXDlg::mBChanged },
        { ui->sinR, &PalFXDlg::sRChanged },
        { ui->sinG, &PalFXDlg::sGChanged },
        { ui->sinB, &PalFXDlg::sBChanged },
        { ui->period, &PalFXDlg::pChanged },
        { ui->color, &PalFXDlg::cChanged },
    };
    // Connected before defClicked runs below, so that its changes reach the fields.
    for (const auto& s : spins)
        connect(s.first, &QSpinBox::valueChanged, this, s.second);
    connect(ui->invert, &QCheckBox::toggled, this, &PalFXDlg::iChanged);
    connect(ui->templates, &QAbstractItemView::doubleClicked, this, &PalFXDlg::templClick);
    connect(ui->def, &QPushButton::clicked, this, &PalFXDlg::defClicked);
    connect(ui->sel, &QScrollBar::valueChanged, this, &PalFXDlg::selChanged);
    connect(&timer, &QTimer::timeout, this, &PalFXDlg::timerOut);
    // 16 ms is about 60 ticks a second.
    timer.setInterval(16);
    timer.setSingleShot(false);

    // The fields are filled directly first: setValue emits only on a change, so a control already
    // at its default would leave its field unset.
    const QPalFXValues initial;
    std::copy(std::begin(initial.add), std::end(initial.add), add);
    std::copy(std::begin(initial.mul), std::end(initial.mul), mul);
    std::copy(std::begin(initial.sinAdd), std::end(initial.sinAdd), sinAdd);
    sinPeriod = initial.sinPeriod;
    colorLevel = initial.colorLevel;
    invertAll = initial.invertAll;

    const int count = sprites ? sprites->count() : 0;
    // Without sprites the range is 0 to 0 instead of ending at -1.
    ui->sel->setRange(0, std::max(count - 1, 0));
    defClicked();
    // setValue emits only on a change; the first sprite is shown either way.
    ui->sel->setValue(sprites ? sprites->index() : 0);
    selChanged(ui->sel->value());
}

PalFXDlg::~PalFXDlg()
{
    delete ui;
}

QPalFXValues PalFXDlg::values() const
{
    QPalFXValues v;
    std::copy(add, add + 3, v.add);
    std::copy(mul, mul + 3, v.mul);
    std::copy(sinAdd, sinAdd + 3, v.sinAdd);
    v.sinPeriod = sinPeriod;
    v.colorLevel = colorLevel;
    v.invertAll = invertAll;
    return v;
}

// Only stops and rewinds; callers start the timer again once their changes are done.
void PalFXDlg::restart()
{
    timer.stop();
    ticks = 0;
}

void PalFXDlg::templClick(const QModelIndex& index)
{
    restart();
    if (index.isValid()) {
        const auto* model = static_cast<const QPalFXModel*>(ui->templates->model());
        // Uses the untranslated name, as the text shown in the list may be a translation.
        QFile file(folder + QLatin1Char('/') + model->name(index.row()) + QLatin1String(".xml"));
        if (file.open(QIODevice::ReadOnly)) {
            QXmlParser xml(&file);
            QList<QPair<QString, int>> settings;
            const bool root = readPalFXTemplate(xml, settings);
            // Applied through the controls, so the fields follow and spin boxes limit values to
            // their range. A later setting for the same control wins.
            for (const auto& setting : settings) {
                if (setting.first == QLatin1String("invert"))
                    ui->invert->setChecked(setting.second != 0);
                else if (auto* spin = findChild<QSpinBox*>(setting.first))
                    spin->setValue(setting.second);
            }
            // A wrong root, or a document broken before it, is no template:
            // nothing is said. A break after the root keeps what came before.
            if (root)
                xml.notifyError();
        }
    }
    timer.start();
}

// These values leave the palette unchanged: level 256 and mul 256 are factors of 1, and nothing is
// added.
void PalFXDlg::defClicked()
{
    restart();
    for (QSpinBox* s : { ui->addR, ui->addG, ui->addB, ui->sinR, ui->sinG, ui->sinB })
        s->setValue(0);
    for (QSpinBox* s : { ui->mulR, ui->mulG, ui->mulB })
        s->setValue(256);
    ui->period->setValue(1);
    ui->color->setValue(256);
    ui->invert->setChecked(false);
    timer.start();
}

void PalFXDlg::selChanged(int index)
{
    // A negative index would turn into a huge one in the cast to uint.
    if (index < 0)
        return;
    restart();
    QSprite* sprite = sprites ? sprites->at(uint(index)) : nullptr;
    QImage shown = sprite ? sprite->image(Remapped) : QImage();
    shown.detach();
    image->setImage(shown);
    QVector<QRgb> table = shown.colorTable();
    // An image without a colour table leaves the previous entries in source.
    if (!table.isEmpty())
        getRGBPal(table, source);
    if (sprites && sprites->count() > 0)
        ui->label->setText(
            QStringLiteral("%1 / %2").arg(ui->sel->value() + 1).arg(ui->sel->maximum() + 1));
    else
        ui->label->setText(QStringLiteral("0 / 0"));
    timer.start();
}

void PalFXDlg::timerOut()
{
    QRGBA result[256];
    // Computed from source each time, never from the last result, so rounding and clamping do not
    // build up.
    palFXTick(source, result, values(), ticks);
    image->setPalette(&result);
    ++ticks;
}

// setupUi connects this slot by its name, so it must match the slider's object name.
void PalFXDlg::on_horizontalSlider_valueChanged(int value)
{
    // Positions 0, 1, 2, 3 give zoom 0.25, 0.5, 1, 2.
    image->setZoom(value == 0 ? 0.25f : value == 1 ? 0.5f : float(value - 1));
}

void PalFXDlg::on_pushButton_2_clicked()
{
    accept();
}
