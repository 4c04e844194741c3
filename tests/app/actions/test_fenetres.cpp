#include "actions/fenetres.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace sorvane {
namespace {

FenetreVue vue(quint64 id, std::optional<qint64> pid, bool affichee = true, bool surgissante = false,
               bool entree_seule = false, bool etat_wm = false, std::optional<qint64> pid_serveur = std::nullopt) {
  return {id, pid, affichee, surgissante, entree_seule, etat_wm, pid_serveur};
}

// What a person counts as a program's windows, from either list.
TEST(Fenetres, CeQueLaPersonneVoit) {
  struct Cas {
    const char* quoi;
    FenetreVue fenetre;
    bool du_gestionnaire;  // counted from the window manager's list
    bool de_toutes;        // counted from the whole list
  };
  const Cas cas[] = {
      {"a window on screen", vue(1, 40), true, true},
      {"minimised: the window manager still manages it", vue(1, 40, false, false, false, true), true, false},
      {"a toolkit's leader window, never shown", vue(1, 40, false), true, false},
      {"a menu or tooltip", vue(1, 40, true, true), true, false},
      {"an input-only helper", vue(1, 40, true, false, true), true, false},
      {"taken in by a window manager, naming no process", vue(1, std::nullopt, true, false, false, true), false, false},
  };
  const qint64 pids[] = {40};
  for (const Cas& c : cas) {
    EXPECT_EQ(compter_fenetres({SourceFenetres::gestionnaire, {c.fenetre}}, pids), c.du_gestionnaire ? 1 : 0)
        << c.quoi;
    EXPECT_EQ(compter_fenetres({SourceFenetres::toutes, {c.fenetre}}, pids), c.de_toutes ? 1 : 0) << c.quoi;
  }
}

// Only the numbers measured count, whatever a window claims; a window listed
// twice counts once.
TEST(Fenetres, SeulesLesFenetresDesProcessusMesures) {
  // The display's own word on a window's process outweighs the window's claim:
  // window 6 claims 40 but belongs to 50; window 7 claims nothing and is 51's.
  const ReleveFenetres releve{SourceFenetres::gestionnaire,
                              {vue(1, 40), vue(2, 41), vue(2, 41), vue(3, 99), vue(4, std::nullopt), vue(5, 0),
                               vue(6, 40, true, false, false, false, 50),
                               vue(7, std::nullopt, true, false, false, false, 51)}};
  struct Cas {
    std::vector<qint64> pids;
    int fenetres;
  };
  const Cas cas[] = {{{40, 41}, 2}, {{40}, 1}, {{41, 41}, 1}, {{7}, 0}, {{}, 0}, {{0}, 0}, {{50}, 1}, {{51}, 1}};
  for (const Cas& c : cas) EXPECT_EQ(compter_fenetres(releve, c.pids), c.fenetres) << ::testing::PrintToString(c.pids);
  // Without a window manager, a window must still say it is a program's to be
  // one the person sees.
  const qint64 pid_51[] = {51};
  EXPECT_EQ(compter_fenetres({SourceFenetres::toutes, {vue(7, std::nullopt, true, false, false, false, 51)}}, pid_51),
            0);
}

// A number the system gave to a later process shows that process's windows.
TEST(Fenetres, EncoreLeProcessusDeLAnalyse) {
  const auto observe = [](std::optional<char> etat, std::optional<qint64> demarre_a) {
    ProcessusObserve o;
    if (etat) o.etat = EtatProcessus{QStringLiteral("firefox-esr"), *etat, 100};
    o.demarre_a = demarre_a;
    return o;
  };
  struct Cas {
    ProcessusObserve observe;
    std::optional<qint64> date;
    bool garde;
  };
  const Cas cas[] = {
      {observe('S', 1000), 1000, true},
      {observe('R', 1000 + MARGE_DEMARRAGE_S), 1000, true},
      {observe('S', 1001 + MARGE_DEMARRAGE_S), 1000, false},
      {observe('S', std::nullopt), 1000, false},
      {observe('S', std::nullopt), std::nullopt, true},
      {observe('Z', 900), 1000, false},
      {observe(std::nullopt, std::nullopt), std::nullopt, false},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(encore_de_l_analyse(c.observe, c.date), c.garde)
        << (c.observe.etat ? c.observe.etat->etat : '-') << " " << c.observe.demarre_a.value_or(-1);
}

TEST(Fenetres, ProcessusDeLAnalyseSurLaMachine) {
  const qint64 moi = ::getpid();
  const qint64 maintenant = QDateTime::currentSecsSinceEpoch();
  // This process started before now, and after a date of long ago.
  EXPECT_EQ(processus_de_l_analyse({moi, 0, -1, 1LL << 40}, maintenant), std::vector<qint64>{moi});
  EXPECT_TRUE(processus_de_l_analyse({moi}, 86400).empty());
}

// A display of its own, on a number Xvfb chooses itself, so that suites run
// side by side never meet.
class Affichage {
 public:
  Affichage() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return;
    int tube[2];
    if (::pipe(tube) != 0) return;
    ::fcntl(tube[0], F_SETFD, FD_CLOEXEC);
    const std::string programme = xvfb.toStdString();
    const std::string fd = std::to_string(tube[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(programme.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x720x24",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(tube[1]);
    std::string lu;
    char c = 0;
    pollfd attente{tube[0], POLLIN, 0};
    while (pid_ > 0 && ::poll(&attente, 1, 15000) == 1 && ::read(tube[0], &c, 1) == 1 && c != '\n') lu += c;
    ::close(tube[0]);
    if (!lu.empty()) nom_ = ":" + lu;
  }
  ~Affichage() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Affichage(const Affichage&) = delete;
  Affichage& operator=(const Affichage&) = delete;

  const std::string& nom() const { return nom_; }

 private:
  pid_t pid_ = -1;
  std::string nom_;
};

using Connexion = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// Real X11 programs on a real X server: two windows of one program, one of a
// second copy of it, one of another program that names no process.
class EcranReel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (affichage_.nom().empty()) GTEST_SKIP() << "Xvfb absent";
    connexion_.reset(xcb_connect(affichage_.nom().c_str(), nullptr));
    ASSERT_EQ(xcb_connection_has_error(connexion_.get()), 0);
    environnement_ = QProcessEnvironment::systemEnvironment();
    environnement_.insert(QStringLiteral("DISPLAY"), QString::fromStdString(affichage_.nom()));
    environnement_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environnement_.remove(QStringLiteral("WAYLAND_DISPLAY"));
  }
  void TearDown() override {
    for (auto& p : programmes_) {
      p->kill();
      p->waitForFinished();
    }
  }

  qint64 lancer(const QString& programme, const QStringList& arguments, bool attendre_pret = false) {
    programmes_.push_back(std::make_unique<QProcess>());
    QProcess& p = *programmes_.back();
    p.setProcessEnvironment(environnement_);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programme, arguments);
    EXPECT_TRUE(p.waitForStarted()) << programme.toStdString();
    if (attendre_pret) {
      QDeadlineTimer limite(15000);
      while (!p.canReadLine() && !limite.hasExpired()) p.waitForReadyRead(100);
      EXPECT_EQ(p.readLine().trimmed(), "pret") << programme.toStdString();
    }
    return p.processId();
  }
  qint64 essai(int fenetres) { return lancer(QStringLiteral(FENETRES_ESSAI), {QString::number(fenetres)}, true); }

  // Lists until `condition` holds of the list: programs map their windows, and
  // a window manager takes them in, a moment after they start.
  std::optional<ReleveFenetres> relever_quand(const std::function<bool(const ReleveFenetres&)>& condition) {
    std::optional<ReleveFenetres> releve;
    QDeadlineTimer limite(30000);
    do {
      releve = relever_fenetres_x11(connexion_.get(), std::chrono::seconds(5));
      if (releve && condition(*releve)) break;
      QThread::msleep(50);
    } while (!limite.hasExpired());
    return releve;
  }

  Affichage affichage_;
  Connexion connexion_{nullptr, &xcb_disconnect};
  QProcessEnvironment environnement_;
  std::vector<std::unique_ptr<QProcess>> programmes_;
};

// A window of this test's own that claims to be the program's.
xcb_window_t fenetre_usurpee(xcb_connection_t* c, qint64 pid) {
  const xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t w = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, ecran->root, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    ecran->root_visual, 0, nullptr);
  const char nom[] = "_NET_WM_PID";
  xcb_intern_atom_reply_t* atome =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof nom - 1, nom), nullptr);
  const std::uint32_t valeur = static_cast<std::uint32_t>(pid);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atome->atom, XCB_ATOM_CARDINAL, 32, 1, &valeur);
  std::free(atome);
  xcb_map_window(c, w);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return w;
}

TEST_F(EcranReel, SansGestionnaireDeFenetres) {
  const qint64 a = essai(2);
  const qint64 b = essai(1);
  const qint64 message = lancer(QStringLiteral("xmessage"), {QStringLiteral("autre programme")});
  // Any program may claim any number: the display knows better.
  Connexion usurpateur(xcb_connect(affichage_.nom().c_str(), nullptr), &xcb_disconnect);
  fenetre_usurpee(usurpateur.get(), a);
  const qint64 pids_a[] = {a, 999999};
  const auto releve = relever_quand([&](const ReleveFenetres& r) {
    const qint64 tous[] = {a, b};
    return compter_fenetres(r, tous) == 3;
  });
  ASSERT_TRUE(releve);
  EXPECT_EQ(releve->source, SourceFenetres::toutes);
  // Its hidden window and its tooltip are on the list, not counted.
  EXPECT_GT(std::count_if(releve->fenetres.begin(), releve->fenetres.end(),
                          [&](const FenetreVue& f) { return f.pid == a; }),
            2);
  EXPECT_EQ(compter_fenetres(*releve, pids_a), 2);
  const qint64 pids_b[] = {b};
  EXPECT_EQ(compter_fenetres(*releve, pids_b), 1);
  // xmessage names no process, and no window manager took it in.
  const qint64 pids_message[] = {message};
  EXPECT_EQ(compter_fenetres(*releve, pids_message), 0);
  const qint64 moi[] = {::getpid()};
  EXPECT_EQ(compter_fenetres(*releve, moi), 1);
}

// A window manager's list, once one runs; one that has gone leaves its list
// behind, which no longer says what is on screen.
TEST_F(EcranReel, AvecUnGestionnaireDeFenetres) {
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (openbox.isEmpty()) GTEST_SKIP() << "openbox absent";
  const qint64 gestionnaire = lancer(openbox, {QStringLiteral("--sm-disable")});
  const auto pret = relever_quand([](const ReleveFenetres& r) { return r.source == SourceFenetres::gestionnaire; });
  ASSERT_TRUE(pret && pret->source == SourceFenetres::gestionnaire) << "openbox never took the display";
  const qint64 a = essai(2);
  essai(1);
  const qint64 message = lancer(QStringLiteral("xmessage"), {QStringLiteral("autre programme")});
  const qint64 pids_a[] = {a};
  const qint64 pids_message[] = {message};
  auto releve = relever_quand([&](const ReleveFenetres& r) {
    return r.source == SourceFenetres::gestionnaire && compter_fenetres(r, pids_a) == 2 &&
           compter_fenetres(r, pids_message) == 1;
  });
  ASSERT_TRUE(releve);
  ASSERT_EQ(programmes_.front()->state(), QProcess::Running)
      << "openbox ended: " << programmes_.front()->exitCode() << " " << programmes_.front()->exitStatus();
  EXPECT_EQ(releve->source, SourceFenetres::gestionnaire);
  EXPECT_EQ(compter_fenetres(*releve, pids_a), 2);
  // The manager's list holds only what it manages: no hidden window, no tooltip.
  EXPECT_EQ(std::count_if(releve->fenetres.begin(), releve->fenetres.end(),
                          [&](const FenetreVue& f) { return f.pid == a; }),
            2);
  const qint64 pids_gestionnaire[] = {gestionnaire};
  EXPECT_EQ(compter_fenetres(*releve, pids_gestionnaire), 0);
  // A managed window is the person's even when its program names no process:
  // the display tells whose it is.
  EXPECT_EQ(compter_fenetres(*releve, pids_message), 1);

  ::kill(static_cast<pid_t>(gestionnaire), SIGKILL);
  programmes_.front()->waitForFinished();
  releve = relever_quand([](const ReleveFenetres& r) { return r.source == SourceFenetres::toutes; });
  ASSERT_TRUE(releve);
  EXPECT_EQ(releve->source, SourceFenetres::toutes);
  EXPECT_EQ(compter_fenetres(*releve, pids_a), 2);
}

// A display another client holds (a server grab) answers no one: the listing
// gives up at its deadline, and the connection serves again once released.
TEST_F(EcranReel, UnAffichageQuiNeRepondPlus) {
  const qint64 a = essai(2);
  const qint64 pids_a[] = {a};
  ASSERT_TRUE(relever_quand([&](const ReleveFenetres& r) { return compter_fenetres(r, pids_a) == 2; }));
  Connexion autre(xcb_connect(affichage_.nom().c_str(), nullptr), &xcb_disconnect);
  ASSERT_EQ(xcb_connection_has_error(autre.get()), 0);
  xcb_grab_server(autre.get());
  std::free(xcb_get_input_focus_reply(autre.get(), xcb_get_input_focus(autre.get()), nullptr));
  QElapsedTimer horloge;
  horloge.start();
  EXPECT_FALSE(relever_fenetres_x11(connexion_.get(), std::chrono::milliseconds(200)));
  EXPECT_LT(horloge.elapsed(), 2000);
  xcb_ungrab_server(autre.get());
  xcb_flush(autre.get());
  const auto releve = relever_fenetres_x11(connexion_.get(), std::chrono::seconds(5));
  ASSERT_TRUE(releve);
  EXPECT_EQ(compter_fenetres(*releve, pids_a), 2);
  // More windows than the bound: nothing rather than a part.
  EXPECT_FALSE(relever_fenetres_x11(connexion_.get(), std::chrono::seconds(5), 1));
}

}  // namespace
}  // namespace sorvane
