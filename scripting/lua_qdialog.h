#pragma once

// Frames, dialogs, group boxes and wizards for Lua.

#include "lua_qobject.h"

#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QWizard>
#include <QWizardPage>

extern setter_map<QDialog> lqdialog_set_map;
extern setter_map<QGroupBox> lqgroupbox_set_map;
extern setter_map<QWizardPage> lqwizardpage_set_map;
extern setter_map<QWizard> lqwizard_set_map;

// `frame{...}`: the Widget keys only; a frame has none of its own.
QFrame* lqframe_init(QFrame* frame, const luabind::object& table);
// `dlg{...}`: the Widget keys, then the dialog's own; what the dialog
// classes derived from Dialog run before their own keys.
QDialog* lqdialog_init(QDialog* dialog, const luabind::object& table);
QGroupBox* lqgroupbox_init(QGroupBox* box, const luabind::object& table);
QWizardPage* lqwizardpage_init(QWizardPage* page, const luabind::object& table);
QWizard* lqwizard_init(QWizard* wizard, const luabind::object& table);

// A modal run of `dialog` inside the script's call; a failure of script code
// the toolkit called meanwhile (a scripted paint) is raised in the caller
// once the dialog is closed.
int lqdialog_exec(QDialog* dialog, lua_State* L);

luabind::scope lqdialog();
luabind::scope lqframe();
luabind::scope lqgroupbox();
luabind::scope lqwizardpage();
luabind::scope lqwizard();
