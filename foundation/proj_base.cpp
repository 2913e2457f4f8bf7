/*
 * Passes the parent to QObject; members keep their header defaults.
 */
#include "proj_base.h"

QProjectBase::QProjectBase(QObject* parent)
    : QObject(parent)
{
}

QProjectBase::~QProjectBase() = default;
