// What the scheduler writes and passes to the system, on both platforms: the
// Linux unit files and their quoting, and the Windows launcher, schtasks
// arguments and failure-log line, checked here since they cannot run on this
// machine.

#include "monitoring/decisions_surveillance.h"
#include "support/environnement.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

namespace sorvane {
namespace {

QString u8(const char* texte) { return QString::fromUtf8(texte); }

TEST(UnitesLinux, LeServiceEtLaMinuterieOctetPourOctet) {
  EXPECT_EQ(texte_service(u8("/opt/Sorvane/Surveillance-Linux")),
            QByteArray("# Genere par Sorvane. Verification periodique en arriere-plan --\n"
                       "# ne ferme jamais rien seul, notifie seulement (voir Surveillance-Linux).\n"
                       "[Unit]\n"
                       "Description=Sorvane - Surveillance continue\n"
                       "\n"
                       "[Service]\n"
                       "Type=oneshot\n"
                       "ExecStart=\"/opt/Sorvane/Surveillance-Linux\"\n"));
  EXPECT_EQ(texte_minuterie(15), QByteArray("[Unit]\n"
                                            "Description=Sorvane - Declencheur de la surveillance continue\n"
                                            "\n"
                                            "[Timer]\n"
                                            "OnBootSec=15min\n"
                                            "OnUnitActiveSec=15min\n"
                                            "Persistent=true\n"
                                            "\n"
                                            "[Install]\n"
                                            "WantedBy=timers.target\n"));
  const QByteArray trente = texte_minuterie(30);
  EXPECT_TRUE(trente.contains("\nOnBootSec=30min\nOnUnitActiveSec=30min\n")) << trente.toStdString();
  // A path out of ASCII is written in UTF-8.
  EXPECT_TRUE(texte_service(u8("/home/zoé/Surveillance-Linux")).endsWith("ExecStart=\"/home/zo\xC3\xA9/Surveillance-Linux\"\n"));
}

// systemd expands "%" specifiers everywhere and "$" variables in the
// arguments only, reads C escapes between double quotes, and refuses to run
// an executable whose path holds a quote, an apostrophe, a backslash or a
// control character: such a watcher goes through env as its argument.
TEST(UnitesLinux, ExecStartRelitLeCheminTelQuel) {
  const struct {
    const char* chemin;
    const char* attendu;
  } cas[] = {
      {"/opt/Sorvane/Surveillance-Linux", "\"/opt/Sorvane/Surveillance-Linux\""},
      {"/home/zoé/100% sûr/Surveillance-Linux", "\"/home/zoé/100%% sûr/Surveillance-Linux\""},
      {"/srv/%n%%/Surveillance-Linux", "\"/srv/%%n%%%%/Surveillance-Linux\""},
      {"/srv/$HOME ${X}/Surveillance-Linux", "\"/srv/$HOME ${X}/Surveillance-Linux\""},
      {"/srv/a;b #c/Surveillance-Linux", "\"/srv/a;b #c/Surveillance-Linux\""},
      {"/media/Clé d'Anne/Surveillance-Linux", "/usr/bin/env \"/media/Clé d'Anne/Surveillance-Linux\""},
      {"/srv/dit \"oui\"/Surveillance-Linux", "/usr/bin/env \"/srv/dit \\\"oui\\\"/Surveillance-Linux\""},
      {"/srv/a\\b/Surveillance-Linux", "/usr/bin/env \"/srv/a\\\\b/Surveillance-Linux\""},
      {"/srv/l'$HOME 100%/Surveillance-Linux", "/usr/bin/env \"/srv/l'$$HOME 100%%/Surveillance-Linux\""},
      {"/srv/a\tb\nc\x01/Surveillance-Linux", "/usr/bin/env \"/srv/a\\tb\\nc\\x01/Surveillance-Linux\""},
  };
  for (const auto& c : cas) EXPECT_EQ(ligne_exec_start(u8(c.chemin)), u8(c.attendu)) << c.chemin;
}

TEST(UnitesLinux, LeDossierDesUnitesSuitXdgConfigHome) {
  EXPECT_EQ(dossier_unites_utilisateur("/cfg", "/home/zoe"), "/cfg/systemd/user");
  EXPECT_EQ(dossier_unites_utilisateur("", "/home/zoe"), "/home/zoe/.config/systemd/user");
}

// Windows-1252 for the test, as a French Windows has it: ASCII, the
// Latin-1 letters, and a few extra signs in 0x80-0x9F.
std::optional<QByteArray> cp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return QByteArray(1, static_cast<char>(c));
  if (c == U'€') return QByteArray("\x80");
  if (c == U'œ') return QByteArray("\x9C");
  return std::nullopt;
}

const QString POWERSHELL = QStringLiteral("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");

TEST(LanceurWindows, CinqLignesEnPageAnsiAvecCrLf) {
  const QByteArray lanceur = texte_lanceur(u8("C:\\Users\\Zoé\\Outils œ €\\Surveillance.ps1"), cp1252, POWERSHELL);
  EXPECT_EQ(lanceur, QByteArray("' Genere par Sorvane. Lance la surveillance sans jamais afficher\r\n"
                                "' de fenetre, meme le flash bref d'une tache planifiee.\r\n"
                                "Set objShell = CreateObject(\"WScript.Shell\")\r\n"
                                "commande = \"\"\"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe\"\" "
                                "-ExecutionPolicy Bypass -NoProfile -WindowStyle Hidden "
                                "-File \"\"C:\\Users\\Zo\xE9\\Outils \x9C \x80\\Surveillance.ps1\"\"\"\r\n"
                                "objShell.Run commande, 0, False\r\n"));
  EXPECT_EQ(lanceur.count("\r\n"), 5);
  EXPECT_EQ(lanceur.count('\n'), 5);
}

TEST(LanceurWindows, UnCaractereHorsDeLaPageDevientUnPointDInterrogation) {
  // One question mark per character, a character outside the basic plane
  // (two UTF-16 units) included.
  const QByteArray lanceur = texte_lanceur(u8("C:\\Łódź 😀\\Surveillance.ps1"), cp1252, POWERSHELL);
  EXPECT_TRUE(lanceur.contains("\"\"C:\\?\xF3" "d? ?\\Surveillance.ps1\"\"\"\r\n")) << lanceur.toStdString();
}

TEST(TacheWindows, ArgumentsDeSchtasks) {
  EXPECT_EQ(arguments_creation_tache(u8("C:\\Users\\Zoé\\AppData\\Local\\Sorvane\\Lancer-Surveillance.vbs"), 15,
                                     "C:\\Windows\\System32\\wscript.exe"),
            (QStringList{"/Create", "/TN", "Sorvane - Surveillance continue", "/TR",
                         u8("\"C:\\Windows\\System32\\wscript.exe\" //B \"C:\\Users\\Zoé\\AppData\\Local\\Sorvane\\Lancer-Surveillance.vbs\""),
                         "/SC", "MINUTE", "/MO", "15", "/F"}));
  EXPECT_EQ(arguments_requete_tache(), (QStringList{"/Query", "/TN", "Sorvane - Surveillance continue"}));
  EXPECT_EQ(arguments_suppression_tache(), (QStringList{"/Delete", "/TN", "Sorvane - Surveillance continue", "/F"}));
}

TEST(TacheWindows, LaRequeteDoitNommerLaTache) {
  struct Cas {
    const char* nom;
    bool reussie;
    const char* sortie;
    bool presente;
  } cas[] = {
      {"présente", true,
       "\r\nDossier : \\\r\nNom de la tâche                          Prochaine exécution    Statut\r\n"
       "======================================== ====================== ===============\r\n"
       "Sorvane - Surveillance continue          03/01/2027 21:15:00    Prêt\r\n",
       true},
      {"chemin complet", true, "TaskName: \\Sorvane - Surveillance continue\r\nStatus: Ready\r\n", true},
      // What Wine's schtasks answers, exit code 0 included.
      {"erreur mais code 0", true, "ERROR: The system cannot find the file specified.\r\n", false},
      {"rien d'écrit", true, "", false},
      {"code d'échec", false, "Sorvane - Surveillance continue", false},
  };
  for (const Cas& c : cas) EXPECT_EQ(tache_dans_requete(c.reussie, QString::fromUtf8(c.sortie)), c.presente) << c.nom;
}

TEST(JournalWindows, LErreurEnLitteralCite) {
  const struct {
    QString texte;
    const char* attendu;
  } cas[] = {
      {"", "''"},
      {u8("ERREUR : la tâche est introuvable."), "'ERREUR : la tâche est introuvable.'"},
      {"l'erreur", "\"l'erreur\""},
      {"dit \"non\"", "'dit \"non\"'"},
      {"l'a dit \"non\"", "'l\\'a dit \"non\"'"},
      {"C:\\Windows\\System32", "'C:\\\\Windows\\\\System32'"},
      {"ligne 1\r\nligne 2\n", "'ligne 1\\r\\nligne 2\\n'"},
      {"a\tb", "'a\\tb'"},
      {u8("\x01\x1b\x7f"), "'\\x01\\x1b\\x7f'"},
      // Non-breaking and zero-width spaces, a line separator, a lone
      // surrogate: invisible or broken in a log, so escaped.
      {u8("a\u00A0b\u200Bc\u2028"), "'a\\xa0b\\u200bc\\u2028'"},
      {QString(QChar(0xDC00)), "'\\udc00'"},
      {QString::fromUcs4(U"\U000E0001"), "'\\U000e0001'"},
      {u8("✓ 😀"), "'✓ 😀'"},
  };
  for (const auto& c : cas) EXPECT_EQ(litteral_erreur(c.texte), u8(c.attendu)) << c.attendu;
}

TEST(JournalWindows, UneLigneParCommandeEchouee) {
  const QDateTime moment(QDate(2025, 8, 7), QTime(14, 3, 59));
  EXPECT_EQ(ligne_journal(moment, 1, QStringList{"schtasks"} + arguments_requete_tache(),
                          u8("ERREUR : Le système ne trouve pas le fichier spécifié.\nfin")),
            QByteArray("2025-08-07 14:03:59  code=1  cmd=schtasks /Query /TN Sorvane - Surveillance continue  "
                       "erreur='ERREUR : Le syst\xC3\xA8me ne trouve pas le fichier sp\xC3\xA9" "cifi\xC3\xA9.\\nfin'\r\n"));
}

}  // namespace
}  // namespace sorvane
