#pragma once

#include "actions/decisions.h"

#include <QString>
#include <QStringList>

namespace sorvane {

// The fixed French texts of the fixes that speak of the system's own tools or
// of what is known about a program, in the form of each platform: a Linux user
// never reads of Windows, its task manager or its menus. The same text in both
// interface languages.

// Under the question "Fermer le programme « nom » ?": for a blocked system
// component, that it comes back by itself; for any other program, that it may
// hold unsaved work.
QString precision_fermeture(const QString& regle, bool pour_windows = POUR_WINDOWS);

// The guide shown before the system monitor opens: its title, then its
// paragraphs, which the box separates with blank lines.
QString titre_guide_memoire(bool pour_windows = POUR_WINDOWS);
QStringList guide_memoire(bool pour_windows = POUR_WINDOWS);

// Above the system's own text when the balanced power plan could not be set.
QString echec_plan_alimentation(bool pour_windows = POUR_WINDOWS);

}  // namespace sorvane
