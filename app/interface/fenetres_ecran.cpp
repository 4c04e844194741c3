#include "interface/fenetres_ecran.h"

#include "actions/fenetres.h"

#include <QGuiApplication>

#include <chrono>

namespace sorvane {

namespace {

using Horloge = std::chrono::steady_clock;

// A display that made the window wait once is not asked again for a while:
// each card would wait as long again.
std::optional<Horloge::time_point> silence_jusqu_a;

std::optional<ReleveFenetres> _relever() {
#ifdef Q_OS_WIN
  return relever_fenetres_windows();
#elif QT_CONFIG(xcb)
  // Under Wayland the X server holds only the older programs' windows: a count
  // of those would say too few.
  if (qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return std::nullopt;
  if (QGuiApplication::platformName() != u"xcb") return std::nullopt;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return std::nullopt;
  if (silence_jusqu_a && Horloge::now() < *silence_jusqu_a) return std::nullopt;
  auto releve = relever_fenetres_x11(x11->connection());
  if (!releve) silence_jusqu_a = Horloge::now() + std::chrono::seconds(30);
  return releve;
#else
  return std::nullopt;
#endif
}

}  // namespace

std::optional<int> fenetres_de_l_application(const Constat& constat) {
  if (constat.pids_application.empty()) return std::nullopt;
  const std::vector<qint64> pids = processus_de_l_analyse(constat.pids_application, constat.date_analyse);
  if (pids.empty()) return std::nullopt;
  const std::optional<ReleveFenetres> releve = _relever();
  if (!releve) return std::nullopt;
  return compter_fenetres(*releve, pids);
}

}  // namespace sorvane
