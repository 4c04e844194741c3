// Where the user's own files of Sorvane lie, for the application and for the
// background watcher, which must find the same files without Qt.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

// The language choice: AppData/Local/Sorvane/langue.json under the home folder,
// on every platform alike.
inline std::string dossier_preferences(std::string_view home) {
  return std::string(home) + "/AppData/Local/Sorvane";
}
inline std::string chemin_langue(std::string_view home) { return dossier_preferences(home) + "/langue.json"; }

// The data folder: on Linux $XDG_DATA_HOME/Sorvane when that variable is set
// and not empty, else ~/.local/share/Sorvane; on Windows AppData/Local/Sorvane
// under the home folder, where the monitoring keeps its launcher and log too
// (XDG_DATA_HOME means nothing there).
inline std::string dossier_donnees_utilisateur(std::string_view xdg_data_home, std::string_view home,
                                               bool pour_windows) {
  if (pour_windows) return std::string(home) + "/AppData/Local/Sorvane";
  if (!xdg_data_home.empty()) return std::string(xdg_data_home) + "/Sorvane";
  return std::string(home) + "/.local/share/Sorvane";
}

}  // namespace sorvane
