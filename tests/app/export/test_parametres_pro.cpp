/*
 * Saves and reloads a company name and a logo path, checking the exact JSON written, the folder it
 * lands in and what is read back from damaged or unusual files. enregistrer_parametres_pro trims
 * the values into the object it is given as well as writing them, while charger_parametres_pro
 * starts from the disk, so comparing the two covers the round trip. The file sits in the program's
 * folder, or in the user's settings folder when the first refuses writing.
 */
#include "export/parametres_pro.h"
#include "outils_export.h"
#include "support/enfant_borne.h"
#include "support/environnement.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace sorvane {
namespace {

class Parametres : public EnvironnementIsole {
 protected:
  QString fichier() const { return application() + "/parametres_pro.json"; }
  QString repli() const { return home() + "/.config/sorvane"; }
};

TEST_F(Parametres, EnregistresRognesAvecLeursLettresAccentuees) {
  ParametresPro parametres;
  enregistrer_parametres_pro(parametres, QString::fromUtf8("  Réparations Éloïse & Fils \t"),
                             QString::fromUtf8(" /home/éloïse/logo «1».png\n"));
  EXPECT_EQ(parametres, (ParametresPro{QString::fromUtf8("Réparations Éloïse & Fils"),
                                       QString::fromUtf8("/home/éloïse/logo «1».png")}));
  EXPECT_EQ(lire(fichier()), QByteArray("{\n"
                                        "  \"nom_entreprise\": \"Réparations Éloïse & Fils\",\n"
                                        "  \"chemin_logo\": \"/home/éloïse/logo «1».png\"\n"
                                        "}"));
  EXPECT_EQ(charger_parametres_pro(), parametres);
  // Beside the program; nothing under the home folder, no probe left.
  EXPECT_FALSE(QFileInfo::exists(home() + "/AppData"));
  EXPECT_FALSE(QFileInfo::exists(repli()));
  EXPECT_EQ(QDir(application()).entryList(QDir::Files | QDir::Hidden), QStringList{"parametres_pro.json"});

  // Quotes and backslashes stay one JSON text.
  enregistrer_parametres_pro(parametres, "\"A\\B\"", {});
  EXPECT_EQ(lire(fichier()), QByteArray("{\n  \"nom_entreprise\": \"\\\"A\\\\B\\\"\",\n  \"chemin_logo\": \"\"\n}"));
  EXPECT_EQ(charger_parametres_pro(), (ParametresPro{"\"A\\B\"", {}}));
}

TEST_F(Parametres, UnDossierApplicationEnLectureSeuleEnvoieVersLesReglagesDeLUtilisateur) {
  ASSERT_TRUE(QFile::setPermissions(application(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  {
    // Saving and loading both happen while the folder refuses writing, so the load has to find the
    // fallback file by itself. The end of the block gives root its rights back before the folders
    // are inspected.
    SansPasseDroit sans_passe_droit;
    ASSERT_TRUE(sans_passe_droit.efficace());
    ParametresPro parametres;
    enregistrer_parametres_pro(parametres, "Atelier", "/logo.png");
    EXPECT_EQ(charger_parametres_pro(), parametres);
  }
  QFile::setPermissions(application(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(lire(repli() + "/parametres_pro.json"),
            QByteArray("{\n  \"nom_entreprise\": \"Atelier\",\n  \"chemin_logo\": \"/logo.png\"\n}"));
  EXPECT_EQ(QDir(application()).entryList(QDir::Files | QDir::Hidden), QStringList{});
  EXPECT_EQ(QDir(repli()).entryList(QDir::Files | QDir::Hidden), QStringList{"parametres_pro.json"});
  // No folder named after Windows in a Linux home.
  EXPECT_FALSE(QFileInfo::exists(home() + "/AppData"));
}

// A link left at the file's place is set aside: what it names keeps its
// content.
TEST_F(Parametres, UnLienALaPlaceDuFichierNEstPasSuivi) {
  ecrire(racine() + "/precieux", "à garder");
  ASSERT_TRUE(QFile::link(racine() + "/precieux", fichier()));
  ParametresPro parametres;
  enregistrer_parametres_pro(parametres, "Atelier", {});
  EXPECT_EQ(lire(racine() + "/precieux"), "à garder");
  // A plain file has taken the link's place, and the load that follows reads that one.
  EXPECT_FALSE(QFileInfo(fichier()).isSymLink());
  EXPECT_EQ(charger_parametres_pro(), parametres);
}

TEST_F(Parametres, UnFichierAbsentOuMalFormeSeLitVide) {
  struct Cas {
    QByteArray contenu;
    ParametresPro attendu;
  };
  const Cas cas[] = {
      {"", {}},
      {"n'importe quoi", {}},
      {"{\"nom_entreprise\": \"Atelier\"", {}},
      {"[\"Atelier\", \"/logo.png\"]", {}},
      {"null", {}},
      {"\"Atelier\"", {}},
      {"\xff\xfe{}", {}},
      // A member of another kind is left out, the other one kept.
      {R"({"nom_entreprise": 12, "chemin_logo": "/logo.png"})", {{}, "/logo.png"}},
      {R"({"nom_entreprise": "Atelier", "chemin_logo": null, "autre": 1})", {"Atelier", {}}},
      {"\xEF\xBB\xBF{\"nom_entreprise\": \"Atelier\"}", {"Atelier", {}}},
  };
  // Nothing has been written yet: a missing file reads as empty values, like a malformed one.
  EXPECT_EQ(charger_parametres_pro(), ParametresPro{});
  for (const Cas& c : cas) {
    ecrire(fichier(), c.contenu);
    EXPECT_EQ(charger_parametres_pro(), c.attendu) << c.contenu.toStdString();
  }
  // Not a file at all.
  QFile::remove(fichier());
  // Makes a folder bearing the file's name, which exists but cannot be read as a file.
  ASSERT_TRUE(QDir().mkpath(fichier()));
  EXPECT_EQ(charger_parametres_pro(), ParametresPro{});
}

TEST_F(Parametres, UnFifoALaPlaceDuFichierNeBloquePasEtEstMisDeCote) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(fichier()).constData(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, which never comes here; the load
  // therefore goes through dans_un_enfant instead of being called directly.
  EXPECT_TRUE(dans_un_enfant([] { return charger_parametres_pro() == ParametresPro{}; }));
  // It is the load that moves the FIFO aside, before any save, and this frees the name for the
  // file saved next.
  EXPECT_FALSE(QFileInfo::exists(fichier()));
  EXPECT_TRUE(QFileInfo::exists(fichier() + ".illisible"));
  ParametresPro parametres;
  enregistrer_parametres_pro(parametres, "Atelier", {});
  EXPECT_EQ(charger_parametres_pro(), (ParametresPro{"Atelier", {}}));
}

TEST_F(Parametres, UnEchecDEcritureGardeLesValeursEnMemoire) {
  ASSERT_TRUE(QDir().mkpath(fichier()));  // a folder where the file should go
  ParametresPro parametres;
  enregistrer_parametres_pro(parametres, " Atelier ", " /logo.png ");
  // The object receives the trimmed values even though nothing could be written, and the failure
  // does not come out as an exception.
  EXPECT_EQ(parametres, (ParametresPro{"Atelier", "/logo.png"}));
  EXPECT_TRUE(QFileInfo(fichier()).isDir());
}

}  // namespace
}  // namespace sorvane
