#include "bridge/i18n.h"
#include "support/enfant_borne.h"
#include "support/environnement.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <sys/stat.h>

#include <functional>
#include <set>
#include <string>

namespace sorvane {
namespace {

class Langue : public EnvironnementIsole {
 protected:
  void TearDown() override {
    definir_langue("fr");
    EnvironnementIsole::TearDown();
  }
  QString fichier() const { return home() + "/.config/sorvane/langue.json"; }
};

const Texte* trouver(std::string_view cle) {
  for (const Texte& texte : textes_interface())
    if (texte.cle == cle) return &texte;
  return nullptr;
}

TEST(Catalogue, ChaqueLigneEstUniqueEtDansLesDeuxLangues) {
  std::set<std::string_view> cles;
  for (const Texte& texte : textes_interface()) {
    EXPECT_TRUE(cles.insert(texte.cle).second) << texte.cle;
    EXPECT_FALSE(texte.fr.empty()) << texte.cle;
    EXPECT_FALSE(texte.en.empty()) << texte.cle;
  }
}

// The application's sources, read as text: every key written in a call of t()
// is in the catalogue with both its texts. A missing one would show as the key
// itself on screen.
TEST(Catalogue, ChaqueCleDemandeeParLeCodeExiste) {
  static const QRegularExpression appel_litteral(QStringLiteral(R"re(\bt\(\s*"([^"]+)")re"));
  static const QRegularExpression appel_calcule(QStringLiteral(R"re(\bt\(\s*[^"\s)])re"));
  std::set<std::string> cles;
  QStringList cles_calculees;
  int fichiers = 0;
  QDirIterator parcours(SORVANE_SOURCES_APP, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (parcours.hasNext()) {
    const QString chemin = parcours.next();
    const QString relatif = QDir(SORVANE_SOURCES_APP).relativeFilePath(chemin);
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly)) << chemin.toStdString();
    const QString texte = QString::fromUtf8(fichier.readAll());
    ++fichiers;
    for (auto it = appel_litteral.globalMatch(texte); it.hasNext();) cles.insert(it.next().captured(1).toStdString());
    // The catalogue's own declaration and definition of t() aside.
    if (relatif.startsWith("bridge/i18n.")) continue;
    if (appel_calcule.match(texte).hasMatch()) cles_calculees << relatif;
  }
  ASSERT_GT(fichiers, 20) << SORVANE_SOURCES_APP;
  EXPECT_GT(cles.size(), 40u);
  for (const std::string& cle : cles) {
    const Texte* texte = trouver(cle);
    if (!texte) {
      ADD_FAILURE() << "absent du catalogue : " << cle;
      continue;
    }
    EXPECT_FALSE(texte->fr.empty()) << cle;
    EXPECT_FALSE(texte->en.empty()) << cle;
  }
  // Keys made at run time come from a table that a test of its own checks (the
  // banner's tiles); a new place that makes one needs its table checked too.
  cles_calculees.sort();
  EXPECT_EQ(cles_calculees, (QStringList{"interface/bandeau.cpp", "interface/fenetre_principale.cpp"}));
}

struct Echantillon {
  const char* cle;
  const char* fr;
  const char* en;
};

// Rows where a retyped text would most likely go wrong: accents, typographic
// quotes, emoji followed by two spaces, leading line breaks, straight quotes.
const Echantillon ECHANTILLONS[] = {
    {"app.bouton_rassurance", "Rapide et sans danger · environ 30 secondes", "Quick & safe · about 30 seconds"},
    {"app.dernier_scan_aujourdhui", "Dernière analyse : aujourd'hui à {heure}", "Last scan: today at {heure}"},
    {"etat.reparer", "À RÉPARER", "TO FIX"},
    {"bilan.resume_problemes", "**{total}** points vérifiés — **{ok}** conformes, **{alerte}** à surveiller",
     "**{total}** verified — **{ok}** OK, **{alerte}** to watch"},
    {"nettoyage.confirmer_sensibles",
     "⚠️  {n} élément(s) ci-dessus pourraient contenir des photos, vidéos ou documents personnels. Vérifiez bien "
     "les noms avant de continuer.",
     "⚠️  {n} item(s) above might contain personal photos, videos, or documents. Check the names carefully before "
     "continuing."},
    {"nettoyage.auto_libere", "✓  {taille} libérés.", "✓  {taille} freed."},
    {"nettoyage.termine_erreurs", "\n{n} élément(s) n'ont pas pu être supprimés.",
     "\n{n} item(s) could not be deleted."},
    // The trash's words follow the platform the application is built for.
#ifdef Q_OS_WIN
    {"nettoyage.termine_message", "{n} élément(s) envoyé(s) à la Corbeille ({taille}).",
     "{n} item(s) sent to the Recycle Bin ({taille})."},
    {"nettoyage.termine_rappel",
     "\n\nUn regret ? Ouvrez la Corbeille sur votre Bureau : vous pouvez restaurer n'importe quel élément d'un clic "
     "droit.",
     "\n\nChanged your mind? Open the Recycle Bin on your Desktop: you can restore any item with a right-click."},
#else
    {"nettoyage.termine_message", "{n} élément(s) envoyé(s) à la Corbeille ({taille}).",
     "{n} item(s) moved to the Trash ({taille})."},
    {"nettoyage.termine_rappel",
     "\n\nUn regret ? Ouvrez la Corbeille dans votre gestionnaire de fichiers : vous pouvez restaurer n'importe quel "
     "élément d'un clic droit.",
     "\n\nChanged your mind? Open the Trash in your file manager: you can restore any item with a right-click."},
    {"nettoyage.bouton_envoyer_corbeille", "Envoyer à la Corbeille", "Move to Trash"},
#endif
    {"demarrage.echec_message", "« {nom} » n'a pas pu être désactivé.", "\"{nom}\" could not be turned off."},
#ifdef Q_OS_WIN
    {"demarrage.reactivation_message",
     "La réactivation directe n'est pas encore disponible ici.\n\nOuvrez les Paramètres Windows (Applications → "
     "Démarrage) pour réactiver « {nom} ».",
     "Turning it back on directly isn't available here yet.\n\nOpen Windows Settings (Apps → Startup) to turn "
     "\"{nom}\" back on."},
#else
    // What the window switched off, it switches back on; not every desktop has
    // settings for it.
    {"demarrage.titre", "Programmes qui démarrent à l'ouverture de session", "Programs that start when you log in"},
    {"demarrage.intro",
     "Moins il y en a, plus votre ordinateur démarre vite. Décocher ne supprime rien : recochez une case pour "
     "réactiver ce que vous avez désactivé ici.",
     "The fewer there are, the faster your computer starts. Unticking deletes nothing: tick a box again to turn "
     "back on what you turned off here."},
    {"demarrage.reactivation_message",
     "La réactivation directe n'est pas encore disponible ici.\n\nOuvrez les réglages « Applications au démarrage » "
     "de votre bureau pour réactiver « {nom} ».",
     "Turning it back on directly isn't available here yet.\n\nOpen your desktop's Startup Applications settings to "
     "turn \"{nom}\" back on."},
#endif
#ifdef Q_OS_WIN
    {"action.plan_alimentation.message",
     "Le plan d'alimentation de Windows sera remis sur « Équilibré ».\n\nCela change uniquement la vitesse du "
     "processeur, pas vos fichiers ni les programmes ouverts.",
     "Windows' power plan will be set back to \"Balanced\".\n\nThis only changes processor speed — not your files or "
     "open programs."},
#else
    // Linux has power profiles, not Windows' power plans.
    {"action.plan_alimentation.message",
     "Le profil d'énergie de votre système sera remis sur « Équilibré ».\n\nCela change uniquement la vitesse du "
     "processeur, pas vos fichiers ni les programmes ouverts.",
     "Your system's power profile will be set back to \"Balanced\".\n\nThis only changes processor speed — not "
     "your files or open programs."},
#endif
    {"action.plan_alimentation.message_reglages",
     "Les réglages d'énergie de votre système vont s'ouvrir : si un mode « Équilibré » y est proposé, choisissez-le."
     "\n\nCela change uniquement la vitesse du processeur, pas vos fichiers ni les programmes ouverts.",
     "Your system's power settings will open: if a \"Balanced\" mode is offered there, choose it.\n\nThis only "
     "changes processor speed — not your files or open programs."},
    {"action.plan_alimentation.libelle_reglages", "Ouvrir les réglages", "Open settings"},
    {"action.plan_alimentation.reglages_ouverts", "Réglages ouverts", "Settings opened"},
    {"navigateur.copier_message",
     "Ouvrez votre navigateur, cliquez dans la barre d'adresse tout en haut, et collez ceci :\n\n{adresse}",
     "Open your browser, click the address bar at the top, and paste this:\n\n{adresse}"},
    {"resume.jointure", " et ", " and "},
    {"action.limiter_cpu.deja_active", "Une limite de {valeur} % est déjà active.",
     "A {valeur}% limit is already active."},
    {"detail.processus.colonne_coeur", "% d'un cœur", "% of one core"},
};

TEST_F(Langue, LesTextesSontCeuxDuCatalogueDansLesDeuxLangues) {
  for (const Echantillon& e : ECHANTILLONS) {
    definir_langue("fr");
    EXPECT_EQ(t(e.cle), QString::fromUtf8(e.fr)) << e.cle;
    definir_langue("en");
    EXPECT_EQ(t(e.cle), QString::fromUtf8(e.en)) << e.cle;
  }
}

TEST_F(Langue, RemplaceLesValeursNommeesEtGardeLesAccoladesSansValeur) {
  EXPECT_EQ(t("verdict.problemes_n", {{"n", 3}}), QString::fromUtf8("3 problèmes trouvés"));
  EXPECT_EQ(t("verdict.progres", {{"etape", 2}, {"total", 13}, {"libelle", "Programmes actifs"}}),
            QString::fromUtf8("Contrôle 2 sur 13 — Programmes actifs"));
  definir_langue("en");
  EXPECT_EQ(t("verdict.problemes_n", {{"n", 3}}), "3 problems found");
  EXPECT_EQ(t("export.succes_message"), "Saved: {chemin}");
  EXPECT_EQ(t("action.limiter_cpu.reduit_a", {{"valeur", 2.5}}), "Reduced to 2.5%");
  // A value is data: a file called "{n}" is shown as it is, never substituted.
  EXPECT_EQ(t("demarrage.echec_message", {{"nom", "{nom}"}}), "\"{nom}\" could not be turned off.");
  EXPECT_EQ(t("cle.absente", {{"n", 1}}), "cle.absente");
}

TEST_F(Langue, LibelleGraviteDonneLeBadgeEtRienHorsDeUnATrois) {
  definir_langue("en");
  EXPECT_EQ(libelle_gravite(3), "TO FIX");
  EXPECT_EQ(libelle_gravite(1), "GOOD TO KNOW");
  EXPECT_EQ(libelle_gravite(0), "");
  EXPECT_EQ(libelle_gravite(4), "");
}

TEST_F(Langue, DefinirLangueEcritLeFichierOctetPourOctet) {
  definir_langue("en");
  EXPECT_EQ(langue_courante(), "en");
  EXPECT_EQ(lire(fichier()), QByteArray(R"({"langue": "en"})"));
  definir_langue("fr");
  EXPECT_EQ(lire(fichier()), QByteArray(R"({"langue": "fr"})"));

  definir_langue("de");
  EXPECT_EQ(langue_courante(), "fr");
  EXPECT_EQ(lire(fichier()), QByteArray(R"({"langue": "fr"})"));
}

TEST_F(Langue, ChargerLangueRelitLeChoix) {
  ecrire(fichier(), "\xEF\xBB\xBF{\"langue\": \"en\", \"autre\": 1}");
  EXPECT_EQ(charger_langue(), "en");
  EXPECT_EQ(t("bouton.fermer"), "Close");
  // An object without the key stands for the default language.
  ecrire(fichier(), "{}");
  EXPECT_EQ(charger_langue(), "fr");
}

TEST_F(Langue, UnFichierIllisibleLaisseLaLangueActive) {
  const QByteArray mauvais[] = {
      R"({"langue": "de"})", "", "pas du json", R"(["en"])", R"({"langue": 1})", R"({"langue": null})",
      "{\"langue\": \"e\xC3\"}",  // not UTF-8
  };
  for (const QByteArray& contenu : mauvais) {
    definir_langue("en");
    ecrire(fichier(), contenu);
    EXPECT_EQ(charger_langue(), "en") << contenu.toStdString();
  }
  definir_langue("fr");
  QFile::remove(fichier());
  EXPECT_EQ(charger_langue(), "fr");
}

// A fifo would block the start for ever, a link to /dev/zero would fill the
// memory: each is set aside unread, the active language kept, and the next
// choice written as a plain file.
TEST_F(Langue, UnFichierQuiNEstPasUnReglageNArretePasLeDemarrage) {
  const std::function<void(const QString&)> poser[] = {
      [](const QString& chemin) { ASSERT_EQ(::mkfifo(QFile::encodeName(chemin).constData(), 0600), 0); },
      [](const QString& chemin) { ASSERT_TRUE(QFile::link("/dev/zero", chemin)); },
      [](const QString& chemin) { ecrire(chemin, "{\"langue\": " + QByteArray(100'000, '[') + "}"); },
      [](const QString& chemin) { ecrire(chemin, QByteArray(1 << 20, ' ') + R"({"langue": "fr"})"); },
  };
  for (const auto& poser_fichier : poser) {
    definir_langue("en");
    QFile::remove(fichier());
    QFile::remove(fichier() + ".illisible");
    poser_fichier(fichier());
    EXPECT_TRUE(dans_un_enfant([] { return charger_langue() == "en"; }));
    EXPECT_FALSE(QFileInfo(fichier()).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(fichier()));
    EXPECT_TRUE(QFileInfo(fichier() + ".illisible").isSymLink() || QFileInfo::exists(fichier() + ".illisible"));
  }
  definir_langue("fr");
  EXPECT_EQ(lire(fichier()), QByteArray(R"({"langue": "fr"})"));
}

}  // namespace
}  // namespace sorvane
