// The processor limit's decisions, on both platforms, without any command or
// file.

#include "cleaning/limite_cpu_decisions.h"
#include "support/environnement.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

PolitiqueFrequence politique(long long max, long long min = 400000, std::optional<long long> reglage = {}) {
  return {"/sys/devices/system/cpu/cpufreq/policy0", max, min, reglage ? reglage : max};
}

// Windows

TEST(LimiteWindows, BornageSurSecteurEtBatterie) {
  const auto reglage = [](const char* valeur) {
    return QStringList{"SCHEME_CURRENT", "SUB_PROCESSOR", "PROCTHROTTLEMAX", valeur};
  };
  const std::vector<QStringList> a_30 = {QStringList{"/setacvalueindex"} + reglage("50"),
                                         QStringList{"/setdcvalueindex"} + reglage("50"),
                                         {"/setactive", "SCHEME_CURRENT"}};
  EXPECT_EQ(commandes_limite_cpu_windows(30), a_30);
  EXPECT_EQ(commandes_limite_cpu_windows(120)[1], QStringList{"/setdcvalueindex"} + reglage("100"));
  EXPECT_EQ(commandes_limite_cpu_windows(75)[0], QStringList{"/setacvalueindex"} + reglage("75"));

  const std::pair<int, int> cas[] = {{30, 50}, {50, 50}, {75, 75}, {100, 100}, {120, 100}, {-3, 50}};
  for (const auto& [demande, applique] : cas) EXPECT_EQ(borner_limite_cpu(demande), applique) << demande;
}

// The record, on both platforms

TEST(ContenuEnregistrement, ContenuEcritEtRelu) {
  EXPECT_EQ(contenu_limite_cpu(75), QByteArray(R"({"pourcentage": 75})"));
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
  for (const auto& [contenu, attendu] : cas)
    EXPECT_EQ(lire_contenu_limite_cpu(contenu), attendu) << contenu.toStdString();
}

// Linux

TEST(DecisionsLimiteLinux, PourcentageAccepteParLAide) {
  const std::pair<const char*, std::optional<int>> cas[] = {
      {"50", 50},          {"75", 75},           {"100", 100},         {"075", 75},
      {"49", std::nullopt}, {"101", std::nullopt}, {"0", std::nullopt},  {"-60", std::nullopt},
      {"+60", std::nullopt}, {" 60", std::nullopt}, {"60 ", std::nullopt}, {"60\n", std::nullopt},
      {"6e1", std::nullopt}, {"60.0", std::nullopt}, {"", std::nullopt},   {"0000060", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(lire_pourcentage_limite(texte), attendu) << '"' << texte << '"';
}

TEST(DecisionsLimiteLinux, PlafondDUnePolitique) {
  struct Cas {
    long long max, min;
    int pourcentage;
    long long plafond;
  };
  const Cas cas[] = {
      {4600000, 400000, 50, 2300000},
      {4600000, 400000, 75, 3450000},
      {4600000, 400000, 100, 4600000},
      {3333333, 400000, 60, 1999999},  // rounded down to the kHz
      {2000000, 1200000, 50, 1200000},  // never below what the hardware allows
      {1800000, 1800000, 50, 1800000},  // a fixed speed stays fixed
      {9223372036854775807LL, 0, 50, 4611686018427387903LL},  // any maximum sysfs shows
  };
  for (const Cas& c : cas) EXPECT_EQ(plafond_khz(politique(c.max, c.min), c.pourcentage), c.plafond) << c.max;
}

TEST(DecisionsLimiteLinux, CommandeAutorisee) {
  const std::vector<PolitiqueFrequence> pareilles = {politique(4600000), politique(4600000)};
  // An Intel hybrid or an ARM big.LITTLE: one --max cannot serve both kinds.
  const std::vector<PolitiqueFrequence> melangees = {politique(4600000), politique(3200000)};
  const QString cpupower = "/usr/bin/cpupower";
  const QString aide = "/opt/sorvane/sorvane_limite_cpu";
  struct Cas {
    const char* nom;
    std::vector<PolitiqueFrequence> politiques;
    int pourcentage;
    QString cpupower, aide;
    QStringList attendu;
  };
  const Cas cas[] = {
      {"cpupower", pareilles, 75, cpupower, aide, {cpupower, "frequency-set", "--max", "3450000kHz"}},
      {"cpupower à 100", pareilles, 100, cpupower, aide, {cpupower, "frequency-set", "--max", "4600000kHz"}},
      {"sans cpupower", pareilles, 75, "", aide, {aide, "75"}},
      {"maxima différents", melangees, 60, cpupower, aide, {aide, "60"}},
      {"ni l'un ni l'autre", pareilles, 75, "", "", {}},
      {"maxima différents sans aide", melangees, 60, cpupower, "", {}},
      {"aucune politique", {}, 75, cpupower, aide, {}},
      {"sous le plancher", pareilles, 49, cpupower, aide, {}},
      {"au-delà de 100", pareilles, 101, cpupower, aide, {}},
      {"négatif", pareilles, -75, cpupower, aide, {}},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(commande_limite_linux(c.politiques, c.pourcentage, c.cpupower, c.aide), c.attendu) << c.nom;
}

TEST(DecisionsLimiteLinux, IssueDeLAutorisation) {
  const auto execution = [](bool demarre, bool termine, int code, const char* erreurs = "") {
    Execution e;
    e.demarre = demarre;
    e.termine = termine;
    e.code = code;
    e.erreurs = erreurs;
    if (!demarre) e.erreur_demarrage = "pkexec : No such file or directory";
    return e;
  };
  struct Cas {
    const char* nom;
    Execution execution;
    IssueLimiteCpu issue;
    QString erreur;
  };
  const Cas cas[] = {
      {"appliquée", execution(true, true, 0), IssueLimiteCpu::appliquee, ""},
      {"fenêtre fermée", execution(true, true, 126, "Error executing command as another user: Request dismissed\n"),
       IssueLimiteCpu::refusee, ""},
      {"mot de passe refusé", execution(true, true, 127, "Error executing command as another user: Not authorized\n"),
       IssueLimiteCpu::refusee, ""},
      {"écriture refusée", execution(true, true, 1, "scaling_max_freq : Invalid argument\n"), IssueLimiteCpu::echec,
       "scaling_max_freq : Invalid argument"},
      {"pas de cpufreq pour l'aide", execution(true, true, 3), IssueLimiteCpu::echec, "pkexec : code de sortie 3"},
      {"sans réponse", execution(true, false, -1), IssueLimiteCpu::echec, "pkexec ne répond pas"},
      {"pas démarré", execution(false, false, -1), IssueLimiteCpu::echec, "pkexec : No such file or directory"},
  };
  for (const Cas& c : cas) {
    const ResultatLimiteCpu r = issue_limite_linux(c.execution, "pkexec");
    EXPECT_EQ(r.issue, c.issue) << c.nom;
    EXPECT_EQ(r.erreur, c.erreur) << c.nom;
  }
}

// Windows: a powercfg that did not run, or ran and failed, changed nothing.
TEST(DecisionsLimiteWindows, SeulUnPowercfgQuiAReussiApplique) {
  const auto execution = [](bool demarre, bool termine, int code, const char* erreurs = "") {
    Execution e;
    e.demarre = demarre;
    e.termine = termine;
    e.code = code;
    e.erreurs = erreurs;
    if (!demarre) {
      e.erreur_demarrage = message_demarrage_impossible("powercfg", true);
      e.detail_demarrage = "Process failed to start: File not found.";
    }
    return e;
  };
  struct Cas {
    const char* nom;
    Execution execution;
    IssueLimiteCpu issue;
    QString erreur;
    QString detail;
  };
  const Cas cas[] = {
      {"appliquée", execution(true, true, 0), IssueLimiteCpu::appliquee, "", ""},
      {"introuvable", execution(false, false, -1), IssueLimiteCpu::echec, "powercfg : programme introuvable",
       "Process failed to start: File not found."},
      {"refusée", execution(true, true, 1, "Accès refusé.\r\n"), IssueLimiteCpu::echec, QString::fromUtf8("Accès refusé."),
       ""},
      {"muette", execution(true, true, 5), IssueLimiteCpu::echec, "powercfg : code de sortie 5", ""},
      {"sans réponse", execution(true, false, -1), IssueLimiteCpu::echec, QString::fromUtf8("powercfg ne répond pas"),
       ""},
  };
  for (const Cas& c : cas) {
    const ResultatLimiteCpu r = issue_limite_windows(c.execution);
    EXPECT_EQ(r.issue, c.issue) << c.nom;
    EXPECT_EQ(r.erreur, c.erreur) << c.nom;
    EXPECT_EQ(r.detail, c.detail) << c.nom;
  }
}

TEST(DecisionsLimiteLinux, CeQueMontrentLesPolitiques) {
  const std::vector<PolitiqueFrequence> plafonnees = {politique(4600000, 400000, 2760000),
                                                      politique(3200000, 400000, 1920000)};
  // One policy left at its maximum: the limit did not take everywhere.
  const std::vector<PolitiqueFrequence> une_oubliee = {politique(4600000, 400000, 2760000),
                                                       politique(3200000, 400000, 3200000)};
  const std::vector<PolitiqueFrequence> libres = {politique(4600000), politique(3200000)};
  // A driver that does not say its cap.
  const std::vector<PolitiqueFrequence> muettes = {{"/p0", 4600000, 400000, std::nullopt}};

  EXPECT_TRUE(limite_constatee(plafonnees, 60));
  EXPECT_TRUE(limite_constatee(plafonnees, 75)) << "lower than asked: firmware's own cap";
  EXPECT_FALSE(limite_constatee(plafonnees, 50)) << "the earlier cap stayed";
  EXPECT_TRUE(limite_constatee({politique(4600000, 400000, 2800000)}, 60)) << "a driver's step above";
  EXPECT_FALSE(limite_constatee({politique(4600000, 400000, 2900000)}, 60));
  EXPECT_FALSE(limite_constatee(une_oubliee, 60));
  EXPECT_FALSE(limite_constatee(libres, 60));
  EXPECT_FALSE(limite_constatee(muettes, 60));
  EXPECT_FALSE(limite_constatee({}, 60));
  EXPECT_TRUE(limite_constatee(libres, 100));
  EXPECT_TRUE(limite_constatee(plafonnees, 100)) << "firmware may keep a cap of its own";

  EXPECT_EQ(limite_en_vigueur_linux(60, plafonnees), 60);
  EXPECT_EQ(limite_en_vigueur_linux(60, libres), std::nullopt) << "the computer has restarted since";
  EXPECT_EQ(limite_en_vigueur_linux(60, {}), std::nullopt);
  EXPECT_EQ(limite_en_vigueur_linux(std::nullopt, plafonnees), std::nullopt) << "capped by someone else";
}

TEST(DecisionsLimiteLinux, RienARendreAPleineVitesse) {
  const std::vector<PolitiqueFrequence> libres = {politique(4600000), politique(3200000)};
  const std::vector<PolitiqueFrequence> une_plafonnee = {politique(4600000), politique(3200000, 400000, 1920000)};
  const std::vector<PolitiqueFrequence> muettes = {politique(4600000), {"/p1", 3200000, 400000, std::nullopt}};
  struct Cas {
    const char* nom;
    std::vector<PolitiqueFrequence> politiques;
    int pourcentage;
    bool rien_a_rendre;
  };
  const Cas cas[] = {
      {"every policy at its maximum", libres, 100, true},
      {"one capped, by anyone", une_plafonnee, 100, false},
      {"a cap that cannot be read", muettes, 100, false},
      {"no policy", {}, 100, false},
      {"a limit asked, not a removal", libres, 99, false},
  };
  for (const Cas& c : cas) EXPECT_EQ(deja_a_pleine_vitesse(c.politiques, c.pourcentage), c.rien_a_rendre) << c.nom;
}

}  // namespace
}  // namespace sorvane
