// The autostart and processor-limit windows on a sample session, to look at
// them as a user would; not a test.
//
//   apercu_fenetres demarrage|limite|limite-active|limite-inchangee [fr|en]
//
// limite-inchangee applies 100 % where no limit is in force: the window says
// that nothing changed.
//
// The session lives in a temporary folder: a few programs that start at login
// (one already switched off), a processor with two cpufreq policies.

#include "bridge/i18n.h"
#include "bridge/stockage.h"
#include "interface/fenetre_demarrage.h"
#include "interface/fenetre_limite_cpu.h"
#include "interface/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Parent folders are created first because QFile::open makes none. An existing file is truncated,
// and one that cannot be opened is skipped without a message.
void ecrire(const QString& chemin, const QByteArray& contenu) {
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QFile fichier(chemin);
  if (fichier.open(QIODevice::WriteOnly)) fichier.write(contenu);
}

// Points the whole process at a made-up home and system root below `racine`, then fills them. It
// has to run before a window is built, so that nothing is read from the real session.
void session(const QString& racine, bool limite_active) {
  qputenv("HOME", (racine + "/home").toUtf8());
  qputenv("XDG_CONFIG_HOME", (racine + "/config").toUtf8());
  qputenv("XDG_DATA_HOME", (racine + "/donnees").toUtf8());
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  // Without this variable the XDG default, /etc/xdg, applies, which matches the folder filled
  // below; an inherited value could name others.
  qunsetenv("XDG_CONFIG_DIRS");
  qputenv("SORVANE_RACINE", (racine + "/systeme").toUtf8());
  const QString systeme = racine + "/systeme/etc/xdg/autostart/";
  const QString utilisateur = racine + "/config/autostart/";
  ecrire(utilisateur + "com.discordapp.Discord.desktop",
         "[Desktop Entry]\nName=Discord\nExec=/usr/bin/flatpak run com.discordapp.Discord --start-minimized\n");
  // Hidden=true is how a desktop entry is marked as switched off: this is the one disabled program
  // of the sample.
  ecrire(utilisateur + "conky.desktop", "[Desktop Entry]\nName=Conky\nExec=conky\nHidden=true\n");
  ecrire(utilisateur + "dropbox.desktop", "[Desktop Entry]\nName=Dropbox\nExec=dropbox start -i\n");
  ecrire(utilisateur + "signal-desktop.desktop",
         "[Desktop Entry]\nName=Signal\nExec=signal-desktop --start-in-tray\n");
  ecrire(systeme + "blueman.desktop", "[Desktop Entry]\nName=Blueman Applet\nExec=blueman-applet\n");
  ecrire(systeme + "org.gnome.DejaDup.Monitor.desktop",
         "[Desktop Entry]\nName=Déjà Dup Monitor\nExec=/usr/libexec/deja-dup/deja-dup-monitor\n");
  ecrire(systeme + "nextcloud.desktop", "[Desktop Entry]\nName=Nextcloud\nExec=nextcloud --background\n");
  ecrire(systeme + "org.gnome.SettingsDaemon.Power.desktop",
         "[Desktop Entry]\nName=Power\nExec=/usr/libexec/gsd-power\nX-GNOME-Autostart-Phase=Initialization\n");

  const QString cpufreq = racine + "/systeme/sys/devices/system/cpu/cpufreq/policy";
  for (int i = 0; i < 2; ++i) {
    // cpufreq counts in kHz, so 4000000 is 4 GHz. With a limit, 2400000 / 4000000 gives 60 %;
    // without one, both files hold the same value.
    ecrire(cpufreq + QString::number(i) + "/cpuinfo_max_freq", "4000000\n");
    ecrire(cpufreq + QString::number(i) + "/scaling_max_freq", limite_active ? "2400000\n" : "4000000\n");
  }
  sorvane::definir_dossier_application(racine + "/application");
  QDir().mkpath(racine + "/application");
  // The recorded percentage must agree with the frequencies written above: 60 % of 4000000 is
  // 2400000. Change them together.
  if (limite_active) ecrire(racine + "/application/limite_cpu.json", R"({"pourcentage": 60})");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sorvane;
  // Declared first, so destroyed last: the folder is removed only after the window and the
  // application are gone.
  QTemporaryDir dossier;
  const QString quoi = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("demarrage");
  // Only the exact word limite-active starts with a limit in force; limite-inchangee starts at
  // full frequency.
  session(dossier.path(), quoi == u"limite-active");
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(theme::palette_sombre());
  definir_langue(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("fr"));

  // Declared after the application, so that the widget is destroyed before it, as Qt requires.
  std::unique_ptr<QDialog> fenetre;
  // Any word other than demarrage, even a mistyped one, opens the limit window.
  if (quoi == u"demarrage")
    fenetre = std::make_unique<FenetreDemarrage>();
  else
    fenetre = std::make_unique<FenetreLimiteCpu>();
  fenetre->setModal(false);
  fenetre->show();
  // The delay runs once exec() has started, leaving time for the window to show. The slider is set
  // before the click, so that 100 is the value applied.
  if (quoi == u"limite-inchangee")
    QTimer::singleShot(500, fenetre.get(), [f = fenetre.get()] {
      f->findChild<QSlider*>(QStringLiteral("curseur"))->setValue(100);
      f->findChild<QPushButton*>(QStringLiteral("boutonAppliquer"))->click();
    });
  // QDialog emits finished when it is accepted, rejected or closed, and each of these ends the
  // event loop.
  QObject::connect(fenetre.get(), &QDialog::finished, &application, &QApplication::quit);
  return application.exec();
}
