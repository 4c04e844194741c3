#pragma once

// What the export's tests stand on: poppler's tools reading back the PDF the
// program wrote, a folder that refuses writing even to root, and a disk that
// fills up.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sorvane {

inline QString sortie_outil(const char* programme, const QStringList& arguments) {
  QProcess outil;
  outil.start(QString::fromUtf8(programme), arguments);
  EXPECT_TRUE(outil.waitForFinished(30000)) << programme;
  EXPECT_EQ(outil.exitCode(), 0) << programme << ": " << outil.readAllStandardError().toStdString();
  return QString::fromUtf8(outil.readAllStandardOutput());
}

// The PDF's text in reading order, every run of white space made one space,
// so that a test looks for a phrase however the page broke its lines.
inline QString texte_pdf(const QString& chemin) {
  static const QRegularExpression blancs(QStringLiteral("\\s+"));
  return sortie_outil(SORVANE_PDFTOTEXT, {"-enc", "UTF-8", chemin, "-"}).replace(blancs, QStringLiteral(" "));
}

struct PolicePdf {
  QString nom;
  bool incorporee = false;
};

// pdffonts' table: a name, a type of one or two words, an encoding, then
// emb, sub, uni and the object's two numbers.
inline std::vector<PolicePdf> polices_pdf(const QString& chemin) {
  std::vector<PolicePdf> polices;
  const QStringList lignes = sortie_outil(SORVANE_PDFFONTS, {chemin}).split(u'\n', Qt::SkipEmptyParts);
  for (qsizetype i = 2; i < lignes.size(); ++i) {
    const QStringList champs = lignes[i].split(u' ', Qt::SkipEmptyParts);
    if (champs.size() < 7) continue;
    polices.push_back({champs.first(), champs[champs.size() - 5] == u"yes"});
  }
  return polices;
}

inline int images_pdf(const QString& chemin) {
  return static_cast<int>(sortie_outil(SORVANE_PDFIMAGES, {"-list", chemin}).split(u'\n', Qt::SkipEmptyParts).size()) -
         2;
}

// Root writes anywhere through CAP_DAC_OVERRIDE: without it, a folder's mode
// bits hold for root too. Dropped from this thread's effective set for the
// object's life; nothing changes for another user.
class SansPasseDroit {
 public:
  SansPasseDroit() {
    if (::geteuid() != 0) return;
    entete_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &entete_, avant_) != 0) return;
    __user_cap_data_struct sans[2] = {avant_[0], avant_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) sans[cap / 32].effective &= ~(1u << (cap % 32));
    actif_ = ::syscall(SYS_capset, &entete_, sans) == 0;
  }
  ~SansPasseDroit() {
    if (actif_) ::syscall(SYS_capset, &entete_, avant_);
  }
  SansPasseDroit(const SansPasseDroit&) = delete;
  SansPasseDroit& operator=(const SansPasseDroit&) = delete;

  // False when root kept its override (a test then has nothing to show).
  bool efficace() const { return ::geteuid() != 0 || actif_; }

 private:
  __user_cap_header_struct entete_{};
  __user_cap_data_struct avant_[2]{};
  bool actif_ = false;
};

// A disk that fills up after `octets`: writes past it fail, as on a full
// disk, instead of stopping the program.
class DisqueBientotPlein {
 public:
  explicit DisqueBientotPlein(rlim_t octets) {
    ancien_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &avant_);
    rlimit limite = avant_;
    limite.rlim_cur = octets;
    ::setrlimit(RLIMIT_FSIZE, &limite);
  }
  ~DisqueBientotPlein() {
    ::setrlimit(RLIMIT_FSIZE, &avant_);
    std::signal(SIGXFSZ, ancien_signal_);
  }
  DisqueBientotPlein(const DisqueBientotPlein&) = delete;
  DisqueBientotPlein& operator=(const DisqueBientotPlein&) = delete;

 private:
  rlimit avant_{};
  void (*ancien_signal_)(int) = nullptr;
};

}  // namespace sorvane
