#include <gtest/gtest.h>

#include <fstream>

#include "engine/disques.h"
#include "engine/disques_detail.h"
#include "engine/sondes.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;
using namespace sorvane::moteur::detail;
namespace fs = std::filesystem;

// Block devices laid out as sysfs has them: disks under their bus, partitions as
// folders of their disk, device-mapper and md devices under /sys/devices/virtual with
// links to the devices below them; /sys/class/block links to every one, with
// relative links so that they resolve inside the fixture root.
class Blocs : public essais::EtatDeRun {
 protected:
  essais::DossierTemporaire arbre;
  essais::DossierTemporaire faux;
  essais::Variable racine_{"SORVANE_RACINE", arbre.texte()};
  essais::Variable path_{"PATH", faux.texte()};
  // No system bus: udisks2 never answers here, whatever runs on this machine.
  essais::Variable bus_{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + faux.texte() + "/aucun-bus"};

  void lien(const std::string& depuis, const std::string& vers) {
    const fs::path l = arbre.chemin() / depuis;
    fs::create_directories(l.parent_path());
    fs::create_symlink(fs::relative(arbre.chemin() / vers, l.parent_path()), l);
  }
  std::string bloc(const std::string& chemin) {
    const std::string nom = fs::path(chemin).filename().string();
    arbre.ecrire(chemin + "/dev", "8:0\n");
    lien("sys/class/block/" + nom, chemin);
    arbre.ecrire("dev/" + nom, "");
    return chemin;
  }
  std::string disque(const std::string& bus, const std::string& nom) {
    return bloc("sys/devices/" + bus + "/block/" + nom);
  }
  std::string partition(const std::string& disque, const std::string& nom) {
    arbre.ecrire(disque + "/" + nom + "/partition", "2\n");
    return bloc(disque + "/" + nom);
  }
  std::string virtuel(const std::string& nom, const std::vector<std::string>& dessous) {
    const std::string chemin = "sys/devices/virtual/block/" + nom;
    arbre.dossier(chemin + "/slaves");
    for (const auto& bas : dessous) lien(chemin + "/slaves/" + fs::path(bas).filename().string(), bas);
    return bloc(chemin);
  }
  void mapper(const std::string& nom, const std::string& dm) {
    fs::create_directories(arbre.chemin() / "dev/mapper");
    fs::create_symlink("../" + dm, arbre.chemin() / "dev/mapper" / nom);
  }
};

TEST_F(Blocs, DeLaSourceAuxDisques) {
  const std::string sata = disque("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0", "sda");
  partition(sata, "sda2");
  const std::string nvme = disque("virtual/nvme-subsystem/nvme-subsys0", "nvme0n1");
  const std::string p3 = partition(nvme, "nvme0n1p3");
  const std::string luks = virtuel("dm-0", {p3});
  virtuel("dm-1", {luks});
  mapper("debian--vg-root", "dm-1");
  const std::string sdb = disque("pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0", "sdb");
  virtuel("md0", {partition(sata, "sda1"), partition(sdb, "sdb1")});
  const std::string mmc = disque("platform/fe320000.mmc/mmc_host/mmc0/mmc0:0001", "mmcblk0");
  partition(mmc, "mmcblk0p2");
  virtuel("loop0", {});
  disque("pci0000:00/0000:00:02.0/virtio1", "vda");

  using V = std::vector<std::string>;
  EXPECT_EQ(disques_physiques("/dev/sda2"), V{"/dev/sda"});
  EXPECT_EQ(disques_physiques("/dev/nvme0n1p3"), V{"/dev/nvme0n1"});
  // LVM inside LUKS: the name udev gives leads to dm-1, then dm-0, then the partition.
  EXPECT_EQ(disques_physiques("/dev/mapper/debian--vg-root"), V{"/dev/nvme0n1"});
  EXPECT_EQ(disques_physiques("/dev/dm-0"), V{"/dev/nvme0n1"});
  EXPECT_EQ(disques_physiques("/dev/md0"), (V{"/dev/sda", "/dev/sdb"}));
  EXPECT_EQ(disques_physiques("/dev/mmcblk0p2"), V{"/dev/mmcblk0"});
  EXPECT_EQ(disques_physiques("/dev/vda"), V{"/dev/vda"});
  // Nothing below a loop device, nothing of a file system that is no block device.
  EXPECT_EQ(disques_physiques("/dev/loop0"), V{});
  EXPECT_EQ(disques_physiques("overlay"), V{});
  EXPECT_EQ(disques_physiques("/dev/absent"), V{});
  EXPECT_EQ(disques_physiques("/dev/../../etc"), V{});
}

TEST_F(Blocs, UneBoucleDansLArbreSArrete) {
  arbre.dossier("sys/devices/virtual/block/dm-0/slaves");
  arbre.dossier("sys/devices/virtual/block/dm-1/slaves");
  lien("sys/devices/virtual/block/dm-0/slaves/dm-1", "sys/devices/virtual/block/dm-1");
  lien("sys/devices/virtual/block/dm-1/slaves/dm-0", "sys/devices/virtual/block/dm-0");
  lien("sys/class/block/dm-0", "sys/devices/virtual/block/dm-0");
  lien("sys/class/block/dm-1", "sys/devices/virtual/block/dm-1");
  EXPECT_TRUE(disques_physiques("/dev/dm-0").empty());
}

TEST(EtatSmart, VerdictJson) {
  EXPECT_EQ(_etat_smart(R"({"smart_status":{"passed":true}})"), "ok");
  EXPECT_EQ(_etat_smart(R"({"device":{},"smart_status":{"passed":false}})"), "degrade");
  // smartctl 7.3 on a virtio disk, as root or not: no verdict.
  EXPECT_EQ(_etat_smart(R"({"json_format_version":[1,0],"smartctl":{"version":[7,3],)"
                        R"("messages":[{"string":"/dev/vda: Unable to detect device type",)"
                        R"("severity":"error"}],"exit_status":1}})"),
            "non_evalue");
  EXPECT_EQ(_etat_smart(R"({"smart_status":{"passed":"yes"}})"), "non_evalue");
  EXPECT_EQ(_etat_smart(""), "non_evalue");
  EXPECT_EQ(_etat_smart("[1]"), "non_evalue");
}

TEST_F(Blocs, SourceDeLaRacine) {
  EXPECT_EQ(_source_racine(), std::nullopt);
  faux.script("findmnt", "[ \"$*\" = '-n -o SOURCE /' ] || exit 1; echo ' /dev/nvme0n1p2[/@] '");
  EXPECT_EQ(_source_racine(), "/dev/nvme0n1p2");
  faux.script("findmnt", "echo /dev/sda1; exit 1");
  EXPECT_EQ(_source_racine(), std::nullopt);
}

// The verdict over every drive under /, each asked apart.
struct CasSante {
  const char* nom;
  const char* source;
  const char* reponse_sda;  // what smartctl answers for /dev/sda; empty: no verdict
  const char* reponse_sdb;
  const char* etat;
  const char* demandes;  // the drives smartctl was asked about, in order
  const char* raison = "";  // the text key of why, when it does not hang on the account
};

class Sante : public Blocs, public ::testing::WithParamInterface<CasSante> {};

TEST_P(Sante, Verdict) {
  const std::string a = disque("pci0000:00/ata1", "sda");
  const std::string b = disque("pci0000:00/ata2", "sdb");
  partition(a, "sda2");
  virtuel("md0", {partition(a, "sda1"), partition(b, "sdb1")});
  partition(disque("platform/mmc0", "mmcblk0"), "mmcblk0p2");
  faux.script("findmnt", std::string("echo ") + GetParam().source);
  const std::string journal = faux.texte() + "/demandes";
  faux.script("smartctl",
              "printf '%s ' \"$3\" >> " + journal + "\n"
              "case \"$*\" in\n"
              "  '-H -j /dev/sda') echo '" + GetParam().reponse_sda + "' ;;\n"
              "  '-H -j /dev/sdb') echo '" + GetParam().reponse_sdb + "' ;;\n"
              "esac\nexit 2");
  const SanteDisques sante = verifier_sante_disques();
  EXPECT_EQ(sante.etat, GetParam().etat);
  EXPECT_EQ(sante.source, sante.etat == "non_evalue" ? "" : "smartctl");
  if (*GetParam().raison != '\0') {
    EXPECT_EQ(sante.raison, T(GetParam().raison));
  }
  EXPECT_EQ(sante.raison.empty(), sante.etat != "non_evalue");
  std::ifstream f(journal);
  std::string demandes;
  std::getline(f, demandes);
  EXPECT_EQ(demandes, GetParam().demandes);
}

constexpr const char* SAIN = R"({"smart_status":{"passed":true}})";
constexpr const char* MALADE = R"({"smart_status":{"passed":false}})";
constexpr const char* REFUS =
    R"({"smartctl":{"messages":[{"string":"Smartctl open device: /dev/sda [SAT] failed: )"
    R"(Permission denied","severity":"error"}],"exit_status":2}})";

INSTANTIATE_TEST_SUITE_P(
    Cas, Sante,
    ::testing::Values(CasSante{"sain", "/dev/sda2", SAIN, "", "ok", "/dev/sda "},
                      CasSante{"malade", "/dev/sda2", MALADE, "", "degrade", "/dev/sda "},
                      // Without superuser rights: no verdict, never "ok".
                      CasSante{"refus", "/dev/sda2", REFUS, "", "non_evalue", "/dev/sda "},
                      CasSante{"raid_sain", "/dev/md0", SAIN, SAIN, "ok", "/dev/sda /dev/sdb "},
                      CasSante{"raid_a_moitie_lu", "/dev/md0", SAIN, REFUS, "non_evalue",
                               "/dev/sda /dev/sdb "},
                      CasSante{"raid_un_malade", "/dev/md0", REFUS, MALADE, "degrade",
                               "/dev/sda /dev/sdb "},
                      // eMMC: nothing to ask.
                      CasSante{"emmc", "/dev/mmcblk0p2", SAIN, SAIN, "non_evalue", "",
                               "bilan.disque_sante.carte_memoire"},
                      CasSante{"sans_disque", "tmpfs", SAIN, SAIN, "non_evalue", "",
                               "bilan.disque_sante.sans_disque"}),
    [](const auto& p) { return std::string(p.param.nom); });

TEST_F(Blocs, SansSmartctl) {
  partition(disque("pci0000:00/ata1", "sda"), "sda2");
  faux.script("findmnt", "echo /dev/sda2");
  const SanteDisques sante = verifier_sante_disques();
  EXPECT_EQ(sante.etat, "non_evalue");
  // Installing smartctl helps the administrator only: a user is told whose rights it takes.
  EXPECT_EQ(sante.raison,
            T(est_admin() ? "bilan.disque_sante.sans_smartctl" : "bilan.disque_sante.droits"));
}

// udisks2's view of an ATA drive, property by property as it publishes them.
struct CasUdisks {
  const char* nom;
  SmartUdisks smart;
  const char* etat;
};

class Udisks : public ::testing::TestWithParam<CasUdisks> {};

TEST_P(Udisks, Verdict) { EXPECT_EQ(_etat_udisks(GetParam().smart), GetParam().etat); }

constexpr unsigned long long LU = 1765870000;  // SmartUpdated: when udisks2 last read it

INSTANTIATE_TEST_SUITE_P(
    Cas, Udisks,
    ::testing::Values(CasUdisks{"sain", {true, true, LU, false, "success"}, "ok"},
                      CasUdisks{"defaillant", {true, true, LU, true, "success"}, "degrade"},
                      // The last self-test found damage: the drive's overall verdict may
                      // still read "passed".
                      CasUdisks{"autotest_lecture", {true, true, LU, false, "error_read"}, "degrade"},
                      CasUdisks{"autotest_interrompu", {true, true, LU, false, "interrupted"}, "ok"},
                      CasUdisks{"autotest_en_cours", {true, true, LU, false, "inprogress"}, "ok"},
                      // Never read yet: the other properties mean nothing.
                      CasUdisks{"jamais_lu", {true, true, 0, true, "error_read"}, "non_evalue"},
                      CasUdisks{"desactive", {true, false, LU, false, "success"}, "non_evalue"},
                      CasUdisks{"sans_smart", {false, false, 0, false, ""}, "non_evalue"}),
    [](const auto& p) { return std::string(p.param.nom); });

TEST(CheminUdisks, EchappeCommeUdisks) {
  EXPECT_EQ(_chemin_bloc_udisks("sda"), "/org/freedesktop/UDisks2/block_devices/sda");
  EXPECT_EQ(_chemin_bloc_udisks("nvme0n1"), "/org/freedesktop/UDisks2/block_devices/nvme0n1");
  EXPECT_EQ(_chemin_bloc_udisks("dm-1"), "/org/freedesktop/UDisks2/block_devices/dm_2d1");
  EXPECT_EQ(_chemin_bloc_udisks("a_b.c"), "/org/freedesktop/UDisks2/block_devices/a_5fb_2ec");
}

}  // namespace
