#pragma once

#include "support/environnement.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>


namespace sorvane {

// A sandboxed session: its own home and XDG_CONFIG_HOME, the system's files
// below a fixture root (SORVANE_RACINE, as for the engine), a GNOME desktop.
class EnvironnementSession : public EnvironnementCommandes {
 protected:
  void SetUp() override {
    EnvironnementCommandes::SetUp();
    variables_.definir("XDG_CONFIG_HOME", config());
    variables_.definir("XDG_CONFIG_DIRS", std::nullopt);
    variables_.definir("XDG_CURRENT_DESKTOP", QStringLiteral("GNOME"));
    variables_.definir("SORVANE_RACINE", systeme());
    ASSERT_TRUE(QDir().mkpath(systeme()));
  }

  QString config() const { return racine() + "/config"; }
  QString systeme() const { return racine() + "/systeme"; }
  QString autostart_utilisateur() const { return config() + "/autostart"; }
  QString autostart_systeme() const { return systeme() + "/etc/xdg/autostart"; }

  Variables variables_;
};

}  // namespace sorvane
