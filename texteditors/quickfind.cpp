/*
 * Lays out one row of four option toggles, two text inputs and their buttons, and turns clicks and
 * Return presses into signals that carry the texts and the option states. One index ties the
 * options together: position i means the same option in the key table, the icon table, the button
 * array and the enum, so a change of order has to be made in all of them. The toggles are read
 * from the configuration on construction and written back on destruction, so a change made in
 * between is not stored until the bar goes.
 */
#include "texteditors/quickfind.h"

#include "foundation/configman.h"
#include "foundation/iconman.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// In the order of the option keys.
const char* const optionKeys[4]
    = { "quicksearch_regexp", "quicksearch_case", "quicksearch_back", "quicksearch_circular" };
const char* const optionIcons[4] = { "quick_search_regexp", "quick_search_case",
    "quick_search_backward", "quick_search_circular" };
} // namespace

QQuickFind::QQuickFind(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        optionButtons[i] = new QToolButton(this);
        optionButtons[i]->setCheckable(true);
        optionButtons[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Without a configuration the toggles simply start unchecked.
        if (configMan)
            optionButtons[i]->setChecked(
                configMan->settings.value(QLatin1String(optionKeys[i])).toBool());
        layout->addWidget(optionButtons[i]);
    }
    findEdit = new QLineEdit(this);
    findEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    findButton = new QPushButton(this);
    replaceEdit = new QLineEdit(this);
    replaceEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    replaceButton = new QPushButton(this);
    replaceAllButton = new QPushButton(this);
    closeButton = new QToolButton(this);
    closeButton->setFixedSize(22, 22);
    layout->addWidget(findEdit);
    layout->addWidget(findButton);
    layout->addWidget(replaceEdit);
    layout->addWidget(replaceButton);
    layout->addWidget(replaceAllButton);
    layout->addWidget(closeButton);

    // Return in either input acts like the button next to it, so Return in the replacement input
    // replaces one match and never all.
    connect(findEdit, &QLineEdit::returnPressed, this, &QQuickFind::find);
    connect(findButton, &QPushButton::clicked, this, &QQuickFind::find);
    connect(replaceEdit, &QLineEdit::returnPressed, this, &QQuickFind::replace);
    connect(replaceButton, &QPushButton::clicked, this, &QQuickFind::replace);
    connect(replaceAllButton, &QPushButton::clicked, this, &QQuickFind::replaceAll);
    // Closing only hides the bar, so the texts and toggles are still there when it is shown again.
    connect(closeButton, &QToolButton::clicked, this, &QWidget::hide);

    // Both calls use the buttons, so they have to come after all of them are created.
    retranslate();
    iconsChanged();
}

// The child buttons can still be read here, because the base class destroys them only after this
// body has run. The configuration must still exist at this point, or the states are dropped.
QQuickFind::~QQuickFind()
{
    if (!configMan)
        return;
    for (int i = 0; i < 4; ++i)
        configMan->settings[QLatin1String(optionKeys[i])] = optionButtons[i]->isChecked();
}

// Selecting the old text lets the next typed character replace it.
void QQuickFind::activate()
{
    findEdit->setFocus();
    findEdit->selectAll();
}

void QQuickFind::iconsChanged()
{
    if (!iconMan)
        return;
    for (int i = 0; i < 4; ++i)
        optionButtons[i]->setIcon(iconMan->icon(QLatin1String(optionIcons[i])));
    closeButton->setIcon(iconMan->icon(QStringLiteral("quick_search_close")));
}

void QQuickFind::retranslate()
{
    optionButtons[QFindRegExp]->setToolTip(tr("Regular expression"));
    optionButtons[QFindCaseSensitive]->setToolTip(tr("Case sensitive"));
    optionButtons[QFindBackward]->setToolTip(tr("Backward"));
    optionButtons[QFindCircular]->setToolTip(tr("Circular"));
    findButton->setText(tr("Find"));
    replaceButton->setText(tr("Replace"));
    replaceAllButton->setText(tr("Replace All"));
}

void QQuickFind::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    activate();
}

// The map holds an entry for all four options, with false for an unchecked one. With only the last
// toggle checked, keys 0 to 2 map to false and 3 to true.
QMap<QQuickFindOption, bool> QQuickFind::options() const
{
    QMap<QQuickFindOption, bool> map;
    for (int i = 0; i < 4; ++i)
        map.insert(static_cast<QQuickFindOption>(i), optionButtons[i]->isChecked());
    return map;
}

void QQuickFind::find()
{
    emit doFind(findEdit->text(), options());
    // The focus moves after the signal, so directly connected handlers have already run. Space
    // then repeats the search from the button.
    findButton->setFocus();
}

void QQuickFind::replace()
{
    emit doReplace(findEdit->text(), replaceEdit->text(), options(), false);
    replaceButton->setFocus();
}

void QQuickFind::replaceAll()
{
    emit doReplace(findEdit->text(), replaceEdit->text(), options(), true);
    replaceAllButton->setFocus();
}
