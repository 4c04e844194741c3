#pragma once

#include "environnement_interface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTest>

#include <functional>
#include <vector>

namespace sorvane {

// The cards' environment with a sandboxed session behind the cleaning windows:
// the user's settings in XDG_CONFIG_HOME, the system's files below a fixture
// root (SORVANE_RACINE), a GNOME desktop, fake pkexec and cpupower at hand,
// this project's processor-limit helper beside the application. Every box a
// window opens is kept, in order, and answered "no".
class EnvironnementFenetres : public EnvironnementCartes {
 protected:
  void SetUp() override {
    EnvironnementCartes::SetUp();
    variables_.definir("XDG_CONFIG_HOME", racine() + "/config");
    variables_.definir("XDG_CONFIG_DIRS", std::nullopt);
    variables_.definir("XDG_CURRENT_DESKTOP", QStringLiteral("GNOME"));
    variables_.definir("SORVANE_RACINE", systeme());
    ASSERT_TRUE(QDir().mkpath(systeme()));
    repondre_aux_boites_carte([this](const BoiteCarte& boite) {
      boites_.push_back(boite);
      return false;
    });
  }

  QString systeme() const { return racine() + "/systeme"; }
  QString autostart_utilisateur() const { return racine() + "/config/autostart"; }
  QString autostart_systeme() const { return systeme() + "/etc/xdg/autostart"; }
  void entree_systeme(const QString& fichier, const QByteArray& texte) {
    ecrire(autostart_systeme() + "/" + fichier, texte);
  }

  QString cpufreq(int numero) const {
    return systeme() + "/sys/devices/system/cpu/cpufreq/policy" + QString::number(numero);
  }
  void politique(int numero, long long max, std::optional<long long> reglage = {}) {
    ecrire(cpufreq(numero) + "/cpuinfo_max_freq", QByteArray::number(max) + "\n");
    ecrire(cpufreq(numero) + "/cpuinfo_min_freq", "400000\n");
    ecrire(cpufreq(numero) + "/scaling_max_freq", QByteArray::number(reglage.value_or(max)) + "\n");
  }
  QByteArray plafond(int numero) const { return lire(cpufreq(numero) + "/scaling_max_freq").trimmed(); }
  // A copy, as a package installs it: a link would lead back into the build tree.
  void installer_aide() { ASSERT_TRUE(QFile::copy(SORVANE_AIDE_LIMITE_CPU, application() + "/sorvane_limite_cpu")); }
  // pkexec that records its call, then runs it as the administrator would.
  void pkexec(const QString& suite = QStringLiteral("exec \"$@\"")) { faux_programme("pkexec", suite); }
  QString enregistrement() const { return application() + "/limite_cpu.json"; }

  // The boxes shown since the last call.
  std::vector<BoiteCarte> boites() {
    std::vector<BoiteCarte> vues;
    vues.swap(boites_);
    return vues;
  }

  // Shows the window as a user would see it, active, so that keys reach it.
  static void montrer(QDialog& fenetre) {
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
  }

  // Every control of the window that the user can reach has a name that a
  // screen reader says.
  static void noms_accessibles(const QWidget& fenetre) {
    for (const QWidget* controle : fenetre.findChildren<QWidget*>()) {
      if (!controle->isVisibleTo(&fenetre) || controle->focusPolicy() == Qt::NoFocus) continue;
      if (!qobject_cast<const QAbstractButton*>(controle) && !controle->inherits("QAbstractSlider")) continue;
      EXPECT_FALSE(controle->accessibleName().isEmpty()) << controle->objectName().toStdString();
    }
  }

  Variables variables_;

 private:
  std::vector<BoiteCarte> boites_;
};

}  // namespace sorvane
