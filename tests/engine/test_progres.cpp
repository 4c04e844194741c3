#include <gtest/gtest.h>

#include "engine/progres.h"

namespace {

using namespace sorvane::moteur;

TEST(LigneDeProgres, NumeroTotalEtLibelle) {
  testing::internal::CaptureStdout();
  avancer_progres(1, 13, "Identifying the machine");
  avancer_progres(13, 13, "Assembling the report");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "PROGRES|1|13|Identifying the machine\nPROGRES|13|13|Assembling the report\n");
}

TEST(LigneDAttente, DureeEtCeQuiEstAttendu) {
  testing::internal::CaptureStdout();
  avancer_progres(2, 13, "Active programs");
  annoncer_attente(8000, "measuring activity for 8 seconds");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "PROGRES|2|13|Active programs\nATTENTE|8000|measuring activity for 8 seconds\n");
}

TEST(LigneEtape, DeuxEspacesTroisPoints) {
  testing::internal::CaptureStderr();
  ecrire_etape("Verification du disque");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "  ... Verification du disque\n");
}

}  // namespace
