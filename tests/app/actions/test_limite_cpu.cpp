// The processor-limit record: what the Windows build writes and reads back, and
// that the Linux build, which applies no limit, neither writes nor trusts one.

#include "actions/actions_systeme.h"
#include "actions/actions_systeme_commun.h"
#include "impression.h"
#include "support/environnement.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace sorvane {

namespace {

class Enregistrement : public EnvironnementCommandes {
 protected:
  QString chemin() const { return application() + "/limite_cpu.json"; }

  void ecrire(const QByteArray& contenu) {
    QFile f(chemin());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenu);
  }

  QByteArray lire() const {
    QFile f(chemin());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray{};
  }
};

TEST_F(Enregistrement, LeFichierEstDansLeDossierDesReglages) { EXPECT_EQ(_chemin_limite_cpu(), chemin()); }

TEST_F(Enregistrement, EcritureSousCentEffacementACentEtAuDela) {
  _enregistrer_limite_cpu(chemin(), borner_limite_cpu(30));
  EXPECT_EQ(lire(), QByteArray(R"({"pourcentage": 50})"));
  _enregistrer_limite_cpu(chemin(), 75);
  EXPECT_EQ(lire(), QByteArray(R"({"pourcentage": 75})"));
  _enregistrer_limite_cpu(chemin(), borner_limite_cpu(120));
  EXPECT_FALSE(QFile::exists(chemin()));
  // Nothing recorded and nothing to remove: still nothing, and no complaint.
  _enregistrer_limite_cpu(chemin(), 100);
  EXPECT_FALSE(QFile::exists(chemin()));
  EXPECT_EQ(QDir(application()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

TEST_F(Enregistrement, Lecture) {
  EXPECT_EQ(_lire_limite_cpu(chemin()), std::nullopt) << "absent";
  const std::pair<QByteArray, std::optional<int>> cas[] = {
      {R"({"pourcentage": 75})", 75},
      {R"({"pourcentage":60,"autre":1})", 60},
      {R"({"pourcentage": 0})", std::nullopt},
      {R"({"pourcentage": null})", std::nullopt},
      {"{}", std::nullopt},
      {R"({"pourcentage": "75"})", std::nullopt},
      {R"({"pourcentage": 62.5})", std::nullopt},
      {R"({"pourcentage": true})", std::nullopt},
      {R"({"pourcentage": 99999999999})", std::nullopt},
      {"[75]", std::nullopt},
      {"75", std::nullopt},
      {R"({"pourcentage": 75)", std::nullopt},
      {"", std::nullopt},
      {"\xff\xfe garbage", std::nullopt},
  };
  for (const auto& [contenu, attendu] : cas) {
    ecrire(contenu);
    EXPECT_EQ(_lire_limite_cpu(chemin()), attendu) << contenu.toStdString();
  }
}

TEST_F(Enregistrement, SurLinuxRienNEstAppliqueNiEnregistreNiCru) {
  definir_limite_cpu(60);
  definir_limite_cpu(30);
  EXPECT_FALSE(QFile::exists(chemin()));
  EXPECT_EQ(limite_cpu_active(), std::nullopt);
  // Left by the Windows build on a removable drive: it limits nothing here.
  ecrire(R"({"pourcentage": 60})");
  EXPECT_EQ(limite_cpu_active(), std::nullopt);
  definir_limite_cpu(100);
  EXPECT_EQ(lire(), QByteArray(R"({"pourcentage": 60})"));
}

}  // namespace
}  // namespace sorvane
