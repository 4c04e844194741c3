#pragma once

#include "support/environnement.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace sorvane {

// Sets environment variables for the life of the test, and puts back what
// they were.
class Variables {
 public:
  Variables() = default;
  Variables(const Variables&) = delete;
  Variables& operator=(const Variables&) = delete;
  ~Variables() {
    for (const auto& [nom, avant] : avant_)
      if (avant)
        qputenv(nom.c_str(), *avant);
      else
        qunsetenv(nom.c_str());
  }

  // None removes the variable.
  void definir(const char* nom, const std::optional<QString>& valeur) {
    if (!avant_.count(nom)) avant_[nom] = qEnvironmentVariableIsSet(nom) ? std::optional(qgetenv(nom)) : std::nullopt;
    if (valeur)
      qputenv(nom, valeur->toUtf8());
    else
      qunsetenv(nom);
  }

 private:
  std::map<std::string, std::optional<QByteArray>> avant_;
};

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
