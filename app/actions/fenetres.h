#pragma once

// The windows a person sees on screen, and how many of them belong to an
// application's processes: what may close with it. Counting is a plain
// function of what the display listed; the display's own layer (X11, Windows)
// only lists.

#include "actions/actions_systeme.h"
#include "actions/decisions.h"

#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// libxcb's connection, as Qt holds it; only its address goes through here.
struct xcb_connection_t;

namespace sorvane {

// A top-level window as the display lists it. Its process number is what the
// window's own program claims (_NET_WM_PID on X11), which any program may set
// to anything, unless the display itself can tell: a window counts only under
// a number the analysis measured, and even then only as an estimate.
struct FenetreVue {
  quint64 id = 0;
  std::optional<qint64> pid;
  bool affichee = true;       // mapped, or visible on Windows
  bool surgissante = false;   // a menu, tooltip or drag image the toolkit places itself (override-redirect), or a Windows tool or owned window
  bool entree_seule = false;  // an X11 InputOnly window: draws nothing
  bool etat_wm = false;       // WM_STATE: a window manager took it in
  // The process the display itself knows for the window's program (the X
  // server's X-Resource extension, from the connection's credentials): no
  // program can claim it. None for a program of another machine, or a server
  // without the extension. It decides whose window it is over the claimed one.
  std::optional<qint64> pid_serveur;
};

// Where the list comes from: the window manager's own list of the windows it
// manages (_NET_CLIENT_LIST), or every top-level window of the display, which
// then holds hidden helpers, menus and toolkit leaders too.
enum class SourceFenetres { gestionnaire, toutes };

struct ReleveFenetres {
  SourceFenetres source = SourceFenetres::gestionnaire;
  std::vector<FenetreVue> fenetres;
};

// Whether the window is one the person sees as a program's: every window the
// window manager manages (minimised ones and dialogs included); from the whole
// list, a mapped one that draws, is no menu or tooltip, and that a window
// manager took in or that names its process.
bool fenetre_de_personne(const FenetreVue& fenetre, SourceFenetres source);

// How many windows of the list the processes `pids` show, by the display's
// own word on a window's process where it has one; a window listed twice
// counts once.
int compter_fenetres(const ReleveFenetres& releve, std::span<const qint64> pids);

// Whether the process observed now under a number measured by the analysis of
// `date_analyse` (seconds since the epoch; none: just measured) is still the
// one measured: running, and started before the analysis. A later process
// under a reused number shows other windows.
bool encore_de_l_analyse(const ProcessusObserve& observe, std::optional<qint64> date_analyse);

// The processes among `pids` still those the analysis measured, by their
// start time (/proc on Linux, GetProcessTimes on Windows).
std::vector<qint64> processus_de_l_analyse(const std::vector<qint64>& pids, std::optional<qint64> date_analyse);

// A display that lists more windows than this is not a person's: nothing is
// said rather than a count of a part. Nor when it does not answer in time.
inline constexpr std::size_t FENETRES_MAX = 4096;
inline constexpr std::chrono::milliseconds DELAI_FENETRES{250};

#ifdef Q_OS_WIN
// The top-level windows of the Windows desktop (EnumWindows); none past `max`.
std::optional<ReleveFenetres> relever_fenetres_windows(std::size_t max = FENETRES_MAX);
#else
// The top-level windows of the X11 display on `connexion` (every screen's):
// the window manager's list when a live one publishes it, else every child of
// the root. None when the display does not answer all within `delai` or lists
// more than `max` windows. The connection may be Qt's own: only the replies to
// its own requests are taken from it, and its events are left to Qt.
std::optional<ReleveFenetres> relever_fenetres_x11(xcb_connection_t* connexion,
                                                   std::chrono::milliseconds delai = DELAI_FENETRES,
                                                   std::size_t max = FENETRES_MAX);
#endif

}  // namespace sorvane
