// The platform-independent decisions: the Windows backend's command lines and
// output parsing, checked here since they cannot run on this machine, and the
// choices the Linux backend makes before calling the system.

#include "actions/actions_systeme.h"
#include "actions/decisions.h"
#include "actions/execution.h"
#include "impression.h"
#include "support/environnement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace sorvane {
namespace {

using Liste = std::vector<ProcessusGourmand>;

TEST(Tables, UneRegleSansActionNaPasDeBouton) {
  EXPECT_EQ(chercher(ACTIONS, "R1-gros-consommateur"), "fermer_programme");
  EXPECT_EQ(chercher(ACTIONS, "R1-activite-normale"), std::nullopt);
  EXPECT_EQ(chercher(LIBELLES_ACTION, "plan_alimentation"), QString::fromUtf8("Remettre sur Équilibré"));
  // Chromium's finding opens the settings page Chromium understands.
  EXPECT_EQ(reglage_navigateur("chromium"), "chrome://settings/performance");
  EXPECT_EQ(reglage_navigateur("msedge"), "edge://settings/system");
  EXPECT_EQ(reglage_navigateur("safari"), std::nullopt);
}

TEST(Tables, LesPlantagesNOntPasDeBoutonSurLinux) {
  struct Cas {
    const char* regle;
    bool pour_windows;
    std::optional<QString> attendu;
  };
  const Cas cas[] = {
      {"R5-plantages", true, "desactiver_hibernation"},
      {"R5-plantages", false, std::nullopt},
      // The Windows fake restart keeps its fix wherever it is reported.
      {"R3-faux-redemarrage", false, "desactiver_hibernation"},
      {"R4-frequence-basse", false, "plan_alimentation"},
      {"R1-activite-normale", true, std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(action_de_regle(c.regle, c.pour_windows), c.attendu) << c.regle << c.pour_windows;
}

TEST(ListeLinux, QuiPeutEtreProposeEtAQui) {
  for (const char* nom : {"gnome-shell", "Xorg", "systemd", "(sd-pam)", "gnome-session-b", "dbus-daemon", "pipewire",
                          "xdg-desktop-por", "ksmserver"})
    EXPECT_FALSE(proposable_a_fermer(nom)) << nom;
  for (const char* nom : {"firefox", "systemd-journal", "Systemd", "pipewire-media-", "code", "xorg"})
    EXPECT_TRUE(proposable_a_fermer(nom)) << nom;

  const std::pair<const char*, std::optional<qint64>> statuts[] = {
      {"Name:\tfirefox\nUid:\t1000\t1000\t1000\t1000\nGid:\t1000\n", 1000},
      // The real id, not the effective one of a set-user-id program.
      {"Uid:\t1000\t0\t0\t0\n", 1000},
      {"Uid:\t0\t0\t0\t0", 0},
      {"Name:\tx\nUid:\n", std::nullopt},
      {"Name:\tx\nUid:\tabc\t1\n", std::nullopt},
      {"Name:\tx\nUid:\t-1\t1\n", std::nullopt},
      {"Name:\tx\nVmRSS:\t1 kB\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [status, attendu] : statuts) EXPECT_EQ(uid_reel(status), attendu) << status;

  struct Cas {
    qint64 uid;
    const char* sudo;
    const char* pkexec;
    qint64 attendu;
  };
  const Cas utilisateurs[] = {
      {1000, "", "", 1000},
      // A user's own run never takes another user's programs.
      {1000, "1001", "1002", 1000},
      {0, "", "", 0},
      {0, "1000", "", 1000},
      {0, "1000", "1001", 1001},
      {0, "abc", "", 0},
      {0, "0", "", 0},
      {0, "-5", "", 0},
  };
  for (const Cas& c : utilisateurs)
    EXPECT_EQ(utilisateur_des_programmes(c.uid, c.sudo, c.pkexec), c.attendu) << c.uid << " " << c.sudo << " " << c.pkexec;
}

TEST(ListeWindows, LaCommandeDemandeDeQuoiCompenserLesExclus) {
  EXPECT_EQ(commande_liste_windows(4321, 3),
            "Get-Process | Where-Object { $_.MainWindowHandle -ne 0 -and $_.Id -ne 4321 } | Sort-Object "
            "WorkingSet64 -Descending | Select-Object -First 10 ProcessName, Id, "
            "@{n='Mo';e={[math]::Round($_.WorkingSet64/1MB,0)}} | ConvertTo-Json");
  EXPECT_TRUE(commande_liste_windows(7, 5).contains("-First 12 "));
}

TEST(ListeWindows, LectureDeLaSortie) {
  struct Cas {
    const char* nom;
    QByteArray sortie;
    int limite;
    Liste attendu;
  };
  const QByteArray trois = R"([{"ProcessName":"chrome","Id":10,"Mo":900},
                                {"ProcessName":"Explorer","Id":11,"Mo":800},
                                {"ProcessName":"Code","Id":12,"Mo":700},
                                {"ProcessName":"Teams","Id":13,"Mo":600}])";
  const Cas cas[] = {
      {"sortie vide", "", 3, {}},
      {"blancs seuls", " \r\n", 3, {}},
      {"un seul processus donne une liste d'un",
       R"({"ProcessName":"chrome","Id":4242,"Mo":812})",
       3,
       {{"chrome", 4242, 812}}},
      {"exclus ignorés quelle que soit la casse, limite atteinte", trois, 2, {{"chrome", 10, 900}, {"Code", 12, 700}}},
      {"toute la liste sous la limite", trois, 5, {{"chrome", 10, 900}, {"Code", 12, 700}, {"Teams", 13, 600}}},
      {"message d'erreur de powershell", "Get-Process : Accès refusé", 3, {}},
      {"json tronqué", R"([{"ProcessName":"chrome")", 3, {}},
      {"ni objet ni tableau", "42", 3, {}},
      {"champs absents valent 0", R"([{"ProcessName":"notepad"}])", 3, {{"notepad", 0, 0}}},
      {"mémoire écrite avec une fraction", R"({"ProcessName":"a","Id":1,"Mo":811.6})", 3, {{"a", 1, 812}}},
      {"élément qui n'est pas un objet", R"([7, {"ProcessName":"a","Id":1,"Mo":2}])", 3, {{"a", 1, 2}}},
      {"un nom hors UTF-8 n'efface pas la liste",
       "[{\"ProcessName\":\"caf\xe9\",\"Id\":1,\"Mo\":2}]",
       3,
       {{QString::fromUtf8("caf\xef\xbf\xbd"), 1, 2}}},
      {"limite nulle", trois, 0, {}},
      {"une pièce de la session avec une fenêtre n'est pas proposée",
       R"([{"ProcessName":"LockApp","Id":20,"Mo":900},{"ProcessName":"Code","Id":12,"Mo":700}])",
       3,
       {{"Code", 12, 700}}},
  };
  for (const auto& c : cas) EXPECT_EQ(lire_liste_windows(c.sortie, c.limite), c.attendu) << c.nom;
}

TEST(CommandesWindows, ArgumentsDesCommandes) {
  const QMap<QString, std::pair<QStringList, QStringList>> cas = {
      {"redémarrage en secondes", {arguments_redemarrage_windows(60), {"/r", "/t", "60"}}},
      {"annulation", {arguments_annulation_windows(), {"/a"}}},
      {"plan équilibré", {arguments_plan_equilibre_windows(), {"/setactive", "SCHEME_BALANCED"}}},
      {"hibernation", {arguments_hibernation_windows(), {"/hibernate", "off"}}},
  };
  for (auto it = cas.begin(); it != cas.end(); ++it)
    EXPECT_EQ(it.value().first, it.value().second) << it.key().toStdString();
}

TEST(CommandesLinux, RedemarrageEnMinutesArrondiesAuDessus) {
  const std::pair<int, const char*> cas[] = {{60, "+1"}, {61, "+2"}, {0, "+1"}, {1, "+1"}, {120, "+2"}, {-5, "+1"}};
  for (const auto& [secondes, minutes] : cas)
    EXPECT_EQ(arguments_redemarrage_linux(secondes), (QStringList{"-r", minutes})) << secondes;
  EXPECT_EQ(arguments_annulation_linux(), QStringList{"-c"});
}

TEST(CommandesLinux, ProfilEquilibre) {
  EXPECT_EQ(arguments_profil_equilibre_linux(), (QStringList{"set", "balanced"}));
}

TEST(CommandesLinux, HibernationMasqueeAvecLesDroitsAdministrateur) {
  EXPECT_EQ(arguments_hibernation_linux("/usr/bin/systemctl"),
            (QStringList{"/usr/bin/systemctl", "mask", "hibernate.target", "hybrid-sleep.target",
                         "suspend-then-hibernate.target"}));
}

TEST(CommandesWindows, ProgrammeEleveParSonCheminComplet) {
  const std::pair<QString, QString> cas[] = {
      {"C:\\Windows\\System32", "C:\\Windows\\System32\\powercfg.exe"},
      {"D:\\WINNT\\system32\\", "D:\\WINNT\\system32\\powercfg.exe"},
      {"", ""},
      {"System32", ""},
      {"\\\\serveur\\partage", ""},
  };
  for (const auto& [dossier, chemin] : cas)
    EXPECT_EQ(programme_systeme_windows(dossier, "powercfg.exe"), chemin) << dossier.toStdString();
  // A path below the folder, never one that leaves it or stands on its own.
  const std::pair<const char*, const char*> relatifs[] = {
      {"WindowsPowerShell\\v1.0\\powershell.exe", "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"},
      {"..\\powercfg.exe", ""},
      {"WindowsPowerShell\\..\\..\\cmd.exe", ""},
      {".\\powercfg.exe", ""},
      {"\\powercfg.exe", ""},
      {"D:\\outils\\powercfg.exe", ""},
      {"sous/powercfg.exe", ""},
      {"dossier\\\\powercfg.exe", ""},
      {"", ""},
  };
  for (const auto& [relatif, chemin] : relatifs)
    EXPECT_EQ(programme_systeme_windows("C:\\Windows\\System32", relatif), chemin) << relatif;
}

TEST(DecisionsFermeture, NumerosQueKillPeutRecevoir) {
  // 0, -1 and negative numbers reach whole process groups or every process of
  // the user; 2^32-1 would wrap to -1 in a pid_t.
  const std::pair<qint64, bool> cas[] = {{1234, true},        {0, false},         {-1, false},        {-1234, false},
                                         {4294967295, false}, {2147483647, true}, {2147483648, false}};
  for (const auto& [pid, attendu] : cas) EXPECT_EQ(pid_signalable(pid), attendu) << pid;
}

// A real stat line has 52 fields; the start time is the 22nd.
QByteArray ligne_stat(const char* nom, char etat, quint64 demarrage) {
  return QByteArray("4242 (") + nom + ") " + etat +
         " 1 4242 4242 0 -1 4194304 100 0 0 0 5 3 0 0 20 0 1 0 " + QByteArray::number(demarrage) +
         " 1234567 300 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0";
}

TEST(DecisionsFermeture, EtatLuDansStat) {
  const auto lu = lire_stat(ligne_stat("Web (x) Content", 'S', 987654).toStdString());
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->nom, "Web (x) Content");
  EXPECT_EQ(lu->etat, 'S');
  EXPECT_EQ(lu->demarrage, 987654u);
  for (const char* ligne : {"4242 (sleep) S 1 4242", "4242 (sleep", "", "4242 (sleep) SS 1 4242 4242 0 -1 4194304 100 0 0 0 "
                            "5 3 0 0 20 0 1 0 12 1 2",
                            "4242 (sleep) S 1 4242 4242 0 -1 4194304 100 0 0 0 5 3 0 0 20 0 1 0 -12 1 2"})
    EXPECT_FALSE(lire_stat(ligne)) << ligne;
}

TEST(DecisionsFermeture, LeMemeProgrammeEncoreEnVie) {
  const ProcessusAFermer processus{4242, "sleep", 1000};
  const auto etat = [](const char* nom, char e, quint64 demarrage) {
    return std::optional<EtatProcessus>(EtatProcessus{nom, e, demarrage});
  };
  struct Cas {
    const char* nom;
    std::optional<EtatProcessus> lu;
    bool attendu;
  };
  const Cas cas[] = {
      {"en vie", etat("sleep", 'S', 1000), true},
      {"en attente d'un disque", etat("sleep", 'D', 1000), true},
      {"parti", std::nullopt, false},
      {"fini, pas encore recueilli", etat("sleep", 'Z', 1000), false},
      {"mort", etat("sleep", 'X', 1000), false},
      // The number given to a later program, even one of the same name.
      {"numéro repris", etat("sleep", 'S', 1001), false},
      {"numéro repris par un autre", etat("firefox", 'S', 1000), false},
  };
  for (const Cas& c : cas) EXPECT_EQ(meme_processus(processus, c.lu), c.attendu) << c.nom;
}

TEST(DecisionsFermeture, DemanderAttendreForcerAbandonner) {
  using std::chrono::milliseconds;
  using S = SuiteFermeture;
  const milliseconds d = DELAI_FERMETURE;
  const milliseconds f = DELAI_FERMETURE + DELAI_APRES_FORCAGE;
  struct Cas {
    bool encore_la;
    milliseconds ecoule;
    bool force;
    S attendu;
  };
  const Cas cas[] = {
      {false, milliseconds(0), false, S::fermee},     {true, milliseconds(0), false, S::attendre},
      {true, d - milliseconds(1), false, S::attendre}, {true, d, false, S::forcer},
      {true, d * 10, false, S::forcer},               {true, d, true, S::attendre},
      {true, f - milliseconds(1), true, S::attendre},  {true, f, true, S::abandonner},
      {false, f * 2, true, S::fermee},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(suite_fermeture(c.encore_la, c.ecoule, c.force), c.attendu)
        << c.encore_la << " " << c.ecoule.count() << " " << c.force;
  // Long enough for a program to write its files, short enough for a person.
  EXPECT_GE(DELAI_FERMETURE, std::chrono::seconds(2));
  EXPECT_LE(DELAI_FERMETURE + DELAI_APRES_FORCAGE, std::chrono::seconds(10));
}

// Before any signal: the same process (running, of the name shown, started
// before the analysis), the user's own, and no part of the session.
TEST(DecisionsFermeture, VerdictSurLeProcessusDuNumero) {
  using V = VerdictFermeture;
  using O = OrigineProgramme;
  constexpr qint64 moi = 1000;
  constexpr qint64 analyse = 1'765'700'000;
  const auto vu = [](const char* nom, char etat, std::optional<qint64> uid, O origine, std::optional<qint64> debut) {
    return ProcessusObserve{EtatProcessus{QString::fromUtf8(nom), etat, 4242}, uid, origine, debut};
  };
  struct Cas {
    const char* quoi;
    const char* nom_montre;
    ProcessusObserve observe;
    std::optional<qint64> date;
    bool wayland;
    V attendu;
  };
  const Cas cas[] = {
      {"le meme", "sleep", vu("sleep", 'S', moi, O::ailleurs, analyse - 60), analyse, false, V::fermer},
      {"au bord de la marge", "sleep", vu("sleep", 'R', moi, O::ailleurs, analyse + MARGE_DEMARRAGE_S), analyse, false,
       V::fermer},
      {"liste a l'instant", "sleep", vu("sleep", 'S', moi, O::ailleurs, std::nullopt), std::nullopt, false, V::fermer},
      {"nom ecrit par le moteur", "sh (pid 5927)", vu("sh (PID 5927)", 'R', moi, O::ailleurs, analyse), analyse, false,
       V::fermer},
      {"nom d'un ancien moteur", "sh (PID 5927)", vu("sh (PID 5927)", 'R', moi, O::ailleurs, analyse), analyse, false,
       V::fermer},
      {"plus la", "sleep", ProcessusObserve{}, analyse, false, V::deja_ferme},
      {"fini", "sleep", vu("sleep", 'Z', moi, O::ailleurs, analyse - 60), analyse, false, V::deja_ferme},
      {"autre nom", "firefox", vu("sleep", 'S', moi, O::ailleurs, analyse - 60), analyse, false, V::deja_ferme},
      {"numero repris", "sleep", vu("sleep", 'S', moi, O::ailleurs, analyse + MARGE_DEMARRAGE_S + 1), analyse, false,
       V::deja_ferme},
      {"demarrage illisible", "sleep", vu("sleep", 'S', moi, O::ailleurs, std::nullopt), analyse, false, V::deja_ferme},
      {"autre compte", "sleep", vu("sleep", 'S', 0, O::inconnue, analyse - 60), analyse, false, V::autre_utilisateur},
      {"compte illisible", "sleep", vu("sleep", 'S', std::nullopt, O::ailleurs, analyse - 60), analyse, false,
       V::autre_utilisateur},
      {"numero repris par un autre compte", "sleep", vu("sleep", 'S', 0, O::inconnue, analyse + 100), analyse, false,
       V::deja_ferme},
      {"son", "pipewire", vu("pipewire", 'S', moi, O::systeme, analyse - 60), analyse, false, V::tient_la_session},
      {"bus", "dbus-daemon", vu("dbus-daemon", 'S', moi, O::systeme, analyse - 60), analyse, false,
       V::tient_la_session},
      {"coquille sous wayland", "gnome-shell", vu("gnome-shell", 'R', moi, O::systeme, analyse - 60), analyse, true,
       V::tient_la_session},
      {"coquille sous x11", "gnome-shell", vu("gnome-shell", 'R', moi, O::systeme, analyse - 60), analyse, false,
       V::fermer},
      {"copie dans /tmp", "gnome-shell", vu("gnome-shell", 'R', moi, O::ailleurs, analyse - 60), analyse, true,
       V::fermer},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(juger_fermeture(QString::fromUtf8(c.nom_montre), c.observe, moi, c.date, c.wayland), c.attendu) << c.quoi;
}

// The same judgement on what Windows gives through the process's handle.
TEST(DecisionsFermetureWindows, VerdictSurLeProcessusDuNumero) {
  using V = VerdictFermeture;
  constexpr qint64 analyse = 1'765'700'000;
  const auto vu = [](const char* image, std::optional<bool> compte, std::optional<bool> session,
                     std::optional<qint64> debut) {
    return ProcessusWindowsObserve{true, QString::fromUtf8(image), compte, session, debut};
  };
  const char* bloc = R"(C:\Program Files\Bloc\bloc.exe)";
  struct Cas {
    const char* quoi;
    const char* nom_montre;
    ProcessusWindowsObserve observe;
    std::optional<qint64> date;
    V attendu;
  };
  const Cas cas[] = {
      {"le meme", "bloc", vu(bloc, true, true, analyse - 60), analyse, V::fermer},
      {"casse du nom de fichier", "Bloc", vu(R"(C:\Bloc\BLOC.EXE)", true, true, analyse - 60), analyse, V::fermer},
      {"au bord de la marge", "bloc", vu(bloc, true, true, analyse + MARGE_DEMARRAGE_S), analyse, V::fermer},
      {"liste a l'instant", "bloc", vu(bloc, true, true, std::nullopt), std::nullopt, V::fermer},
      {"plus la", "bloc", ProcessusWindowsObserve{}, analyse, V::deja_ferme},
      {"numero repris par un autre programme", "bloc", vu(R"(C:\Jeux\jeu.exe)", true, true, analyse - 60), analyse,
       V::deja_ferme},
      {"nom contenu dans un autre", "bloc", vu(R"(C:\bloc-notes.exe)", true, true, analyse - 60), analyse,
       V::deja_ferme},
      {"image illisible", "bloc", vu("", true, true, analyse - 60), analyse, V::deja_ferme},
      {"numero repris apres l'analyse", "bloc", vu(bloc, true, true, analyse + MARGE_DEMARRAGE_S + 1), analyse,
       V::deja_ferme},
      {"demarrage illisible", "bloc", vu(bloc, true, true, std::nullopt), analyse, V::deja_ferme},
      {"autre compte", "bloc", vu(bloc, false, true, analyse - 60), analyse, V::autre_utilisateur},
      {"compte illisible", "bloc", vu(bloc, std::nullopt, true, analyse - 60), analyse, V::autre_utilisateur},
      {"autre session du meme compte", "bloc", vu(bloc, true, false, analyse - 60), analyse, V::autre_utilisateur},
      {"session illisible", "bloc", vu(bloc, true, std::nullopt, analyse - 60), analyse, V::autre_utilisateur},
      {"le bureau", "explorer", vu(R"(C:\Windows\explorer.exe)", true, true, analyse - 60), analyse,
       V::tient_la_session},
      {"l'affichage sous son propre compte", "dwm", vu(R"(C:\Windows\System32\dwm.exe)", false, true, analyse - 60),
       analyse, V::tient_la_session},
      {"un service", "svchost", vu(R"(C:\Windows\System32\svchost.exe)", false, true, analyse - 60), analyse,
       V::tient_la_session},
      {"le bureau d'une autre session", "explorer", vu(R"(C:\Windows\explorer.exe)", false, false, analyse - 60),
       analyse, V::autre_utilisateur},
      {"un composant ne dispense pas du numero repris", "explorer",
       vu(R"(C:\Windows\explorer.exe)", true, true, analyse + 600), analyse, V::deja_ferme},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(juger_fermeture_windows(QString::fromUtf8(c.nom_montre), c.observe, c.date), c.attendu) << c.quoi;
}

TEST(DecisionsFermetureWindows, NomEtHeureDuProcessus) {
  const QMap<QString, QString> noms = {
      {R"(C:\Windows\System32\notepad.exe)", "notepad"},
      {R"(\\?\C:\Program Files\Mozilla Firefox\firefox.EXE)", "firefox"},
      {"C:/Outils/ping.exe", "ping"},
      {R"(C:\Outils\lanceur.exe.bak)", "lanceur.exe.bak"},
      {"", ""},
  };
  for (auto it = noms.begin(); it != noms.end(); ++it)
    EXPECT_EQ(nom_programme_windows(it.key()), it.value()) << it.key().toStdString();
  // 2027-01-03 21:00:00 UTC, as GetProcessTimes would give it.
  EXPECT_EQ(secondes_depuis_filetime(116444736000000000ULL + 1'799'010'000ULL * 10'000'000ULL + 9'999'999ULL),
            1'799'010'000);
  EXPECT_EQ(secondes_depuis_filetime(0), 0);
}

// The components the Windows engine names in its rule R1 are refused a close,
// so that the card never offers to end what the engine called Windows' own.
TEST(DecisionsFermetureWindows, LesComposantsDuMoteurWindowsTiennentLaSession) {
  QFile donnees(QStringLiteral(SORVANE_SOURCES "/app/windows/Sorvane.windows.psd1"));
  ASSERT_TRUE(donnees.open(QIODevice::ReadOnly));
  const QString texte = QString::fromUtf8(donnees.readAll());
  const QString composants = texte.section(QStringLiteral("Composants = @("), 1).section(QStringLiteral("\n    )"), 0, 0);
  const QRegularExpression nom(QStringLiteral("Nom = '([^']+)'"));
  int vus = 0;
  for (auto it = nom.globalMatch(composants); it.hasNext(); ++vus) {
    const QString composant = it.next().captured(1);
    EXPECT_TRUE(composant_session_windows(composant)) << composant.toStdString();
  }
  EXPECT_GE(vus, 10);
  for (const char* ordinaire : {"notepad", "chrome", "SystemSettings", "Teams", "explorer2"})
    EXPECT_FALSE(composant_session_windows(ordinaire)) << ordinaire;
  for (const char* session : {"Explorer", "CSRSS", "winlogon", "lsass", "sihost", "fontdrvhost", "taskhostw"})
    EXPECT_TRUE(composant_session_windows(session)) << session;
}

TEST(DecisionsFermeture, DemarrageDepuisLHeureDuDemarrageDuSysteme) {
  EXPECT_EQ(lire_btime("cpu  1 2 3\nintr 5 6\nctxt 7\nbtime 1765690000\nprocesses 9\n"), 1765690000);
  for (const char* autre : {"", "cpu 1\n", "btime\n", "btime x\n", "btime -3\n", "xbtime 5\n"})
    EXPECT_FALSE(lire_btime(autre)) << autre;
  EXPECT_EQ(demarrage_en_secondes(12345, 1765690000, 100), 1765690123);
  EXPECT_EQ(demarrage_en_secondes(0, 1765690000, 0), 1765690000);
}

TEST(DecisionsFermeture, ComposantsQuiPortentLaSession) {
  struct Cas {
    const char* nom;
    const char* session;
    bool attendu;
  };
  const Cas cas[] = {
      {"Xorg", "x11", true},
      {"Xorg", "wayland", true},
      {"Xwayland", "wayland", true},
      {"gnome-shell", "wayland", true},
      {"gnome-shell", "x11", false},
      {"gnome-shell", "", false},
      {"kwin_wayland", "wayland", true},
      {"kwin_x11", "x11", false},
      {"plasmashell", "wayland", false},
      {"ibus-daemon", "wayland", false},
      {"firefox", "wayland", false},
      {"xorg", "x11", false},
  };
  for (const auto& c : cas) EXPECT_EQ(porte_la_session(c.nom, c.session), c.attendu) << c.nom << " / " << c.session;
}

TEST(Ouverture, ProgrammesDesAdressesInternesDesNavigateurs) {
  struct Cas {
    const char* adresse;
    QStringList linux_;
    QStringList windows;
  };
  const Cas cas[] = {
      {"chrome://settings/performance",
       {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"},
       {"chrome.exe"}},
      {"edge://settings/system",
       {"microsoft-edge", "microsoft-edge-stable", "microsoft-edge-beta", "microsoft-edge-dev"},
       {"msedge.exe"}},
      {"brave://settings/system", {"brave-browser", "brave", "brave-browser-stable"}, {"brave.exe"}},
      {"vivaldi://settings/webpages", {"vivaldi", "vivaldi-stable"}, {"vivaldi.exe"}},
      {"opera://settings", {"opera"}, {"opera.exe"}},
      {"about:performance", {"firefox", "firefox-esr"}, {"firefox.exe"}},
      {"https://example.org", {}, {}},
      {"/home/a/rapport.txt", {}, {}},
      {"file:///home/a/about:x", {}, {}},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(programmes_navigateur(c.adresse, false), c.linux_) << c.adresse;
    EXPECT_EQ(programmes_navigateur(c.adresse, true), c.windows) << c.adresse;
    EXPECT_EQ(adresse_interne_navigateur(c.adresse), !c.linux_.isEmpty()) << c.adresse;
  }
}

TEST(Lancement, CommandesPresentesDansLOrdre) {
  const QStringList installes = {"ksysguard", "mate-system-monitor", "x-terminal-emulator", "gnome-control-center"};
  const auto trouver = [&](const QString& nom) { return installes.contains(nom) ? "/bin/" + nom : QString{}; };
  EXPECT_EQ(commandes_presentes(moniteurs_linux(), trouver),
            (std::vector<QStringList>{{"/bin/ksysguard"}, {"/bin/mate-system-monitor"}}))
      << "a terminal without htop would only show an error";
  EXPECT_EQ(commandes_presentes(reglages_energie_linux(), trouver),
            (std::vector<QStringList>{{"/bin/gnome-control-center", "power"}}));

  const auto avec_htop = [&](const QString& nom) {
    return nom == "htop" || nom == "x-terminal-emulator" ? "/usr/bin/" + nom : QString{};
  };
  EXPECT_EQ(commandes_presentes(moniteurs_linux(), avec_htop),
            (std::vector<QStringList>{{"/usr/bin/x-terminal-emulator", "-e", "htop"}}));
}

TEST(Resultat, TexteDUnEchec) {
  Execution pas_demarre;
  pas_demarre.erreur_demarrage = message_demarrage_impossible("shutdown", true);
  pas_demarre.detail_demarrage = "execve: No such file or directory";
  Execution erreur_ecrite;
  erreur_ecrite.demarre = erreur_ecrite.termine = true;
  erreur_ecrite.code = 1;
  erreur_ecrite.erreurs = "\n  Failed to set wall message, ignoring: Access denied  \nsecond line\n";
  Execution muet = erreur_ecrite;
  muet.erreurs.clear();
  muet.code = 4;
  Execution bloque;
  bloque.demarre = true;
  Execution tue = muet;
  tue.code = -1;
  Execution reussi = muet;
  reussi.code = 0;
  reussi.erreurs = "a warning only";

  const std::pair<Execution, ResultatAction> cas[] = {
      {pas_demarre, ResultatAction::echec("shutdown : programme introuvable", "execve: No such file or directory")},
      {erreur_ecrite, ResultatAction::echec("Failed to set wall message, ignoring: Access denied")},
      {muet, ResultatAction::echec("shutdown : code de sortie 4")},
      {bloque, ResultatAction::echec(QString::fromUtf8("shutdown ne répond pas"))},
      {tue, ResultatAction::echec(QString::fromUtf8("shutdown s'est arrêté brutalement"))},
      {reussi, ResultatAction::reussite()},
  };
  for (const auto& [execution, attendu] : cas) {
    const ResultatAction obtenu = resultat_execution(execution, "shutdown");
    EXPECT_EQ(obtenu.ok, attendu.ok) << attendu.erreur.toStdString();
    EXPECT_EQ(obtenu.erreur, attendu.erreur);
    EXPECT_EQ(obtenu.detail, attendu.detail);
  }
}

// Qt's reasons are English whatever the interface says: the user reads the
// interface's words, the technical line keeps Qt's.
TEST(Resultat, DemarrageImpossibleDitEnFrancais) {
  const QString dossier = QDir::tempPath() + "/sorvane-demarrage-" + QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(dossier);
  QFile inerte(dossier + "/inerte");
  ASSERT_TRUE(inerte.open(QIODevice::WriteOnly));
  inerte.close();
  struct Cas {
    QString programme;
    QString attendu;
  } cas[] = {
      {"sorvane-programme-qui-n-existe-pas", "sorvane-programme-qui-n-existe-pas : programme introuvable"},
      {dossier + "/absent", dossier + "/absent : programme introuvable"},
      {dossier + "/inerte", dossier + QString::fromUtf8("/inerte : le programme n'a pas pu être lancé")},
  };
  for (const Cas& c : cas) {
    const Execution execution = executer_programme(c.programme, {}, std::chrono::seconds(5));
    const ResultatAction resultat = resultat_execution(execution, c.programme);
    EXPECT_FALSE(resultat.ok);
    EXPECT_EQ(resultat.erreur, c.attendu);
    EXPECT_FALSE(resultat.detail.isEmpty()) << c.programme.toStdString();
  }
  QDir(dossier).removeRecursively();
}

}  // namespace
}  // namespace sorvane
