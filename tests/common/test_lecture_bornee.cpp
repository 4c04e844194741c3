// The bounded reading shared by both programs: what it counts as depth, and
// what it refuses to read.

#include "common/lecture_bornee.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sorvane {
namespace {

TEST(ProfondeurJson, SeulesLesImbricationsHorsDesChainesComptent) {
  // One bracket past the limit: the rows below accept 64 open brackets and refuse 65. Inside a
  // quoted string the same 65 count for nothing, and an escaped quote does not end that string.
  const std::string profond(65, '[');
  struct Cas {
    std::string texte;
    bool trop_profond;
  } cas[] = {
      {"[]", false},
      {std::string(64, '[') + std::string(64, ']'), false},
      {profond + std::string(65, ']'), true},
      // Unclosed counts as well: the parser refuses it anyway.
      {profond, true},
      {R"({"a": ")" + profond + R"("})", false},
      {R"({"a": "\"" , "b": )" + profond, true},
      {R"(["\\", )" + profond, true},
      {R"(["\\\"[[[[[[[[[[[[[[["])", false},
      {"]]]]" + std::string(64, '[') + std::string(64, ']'), false},
  };
  for (const Cas& c : cas) EXPECT_EQ(json_trop_profond(c.texte, PROFONDEUR_JSON_MAX), c.trop_profond) << c.texte;
}

TEST(LectureBornee, UnFichierOrdinaireJusquASaBorneRienDAutre) {
  std::string modele = (std::filesystem::temp_directory_path() / "sorvane-lecture-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer, and
  // dossier must be set after the call.
  ASSERT_NE(::mkdtemp(modele.data()), nullptr);
  const std::filesystem::path dossier = modele;
  std::ofstream(dossier / "dix") << "0123456789";
  // Nobody writes to this FIFO: a plain blocking open for reading would wait for ever, so the
  // reader has to refuse it without waiting.
  ASSERT_EQ(::mkfifo((dossier / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(dossier / "dix", dossier / "lien");
  std::filesystem::create_symlink("/dev/null", dossier / "peripherique");

  EXPECT_EQ(lire_fichier_borne(dossier / "dix", 10).contenu, "0123456789");
  // The bound is inclusive: ten bytes pass at 10, and at 9 the file is reported as too large.
  EXPECT_EQ(lire_fichier_borne(dossier / "dix", 9).issue, IssueLecture::trop_gros);
  EXPECT_EQ(lire_fichier_borne(dossier / "absent", 10).issue, IssueLecture::absent);
  EXPECT_EQ(lire_fichier_borne(dossier / "fifo", 10).issue, IssueLecture::pas_regulier);
  EXPECT_EQ(lire_fichier_borne(dossier / "peripherique", 10).issue, IssueLecture::pas_regulier);
  EXPECT_EQ(lire_fichier_borne(dossier, 10).issue, IssueLecture::pas_regulier);
  EXPECT_EQ(lire_fichier_borne(dossier / "lien", 10).contenu, "0123456789");
  // The link that the line above follows to its ten bytes is refused here, although its target is
  // a regular file.
  EXPECT_EQ(lire_fichier_borne(dossier / "lien", 10, Liens::refuses).issue, IssueLecture::pas_regulier);
  // The kernel's files say 0 bytes: read as they come, under the same bound.
  EXPECT_TRUE(lire_fichier_borne("/proc/self/status", 1 << 20).lu());
  EXPECT_EQ(lire_fichier_borne("/proc/self/status", 8).issue, IssueLecture::trop_gros);
  std::filesystem::remove_all(dossier);
}

}  // namespace
}  // namespace sorvane
