// Where the user's own files of Sorvane lie, for the application and for the
// background watcher, which must find the same files without Qt.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

// Where the settings lived on every platform before Linux had a folder of its
// own, and where Windows keeps them: AppData/Local/Sorvane under the home folder.
inline std::string ancien_dossier_preferences(std::string_view home) {
  return std::string(home) + "/AppData/Local/Sorvane";
}

// The folder of the user's own settings (the language, and the settings'
// fallback when the application folder cannot be written to). On Linux
// $XDG_CONFIG_HOME/sorvane, or ~/.config/sorvane when that variable is unset or
// not an absolute path; on Windows AppData/Local/Sorvane.
inline std::string dossier_preferences(std::string_view xdg_config_home, std::string_view home) {
#ifdef _WIN32
  (void)xdg_config_home;
  return ancien_dossier_preferences(home);
#else
  std::string dossier = !xdg_config_home.empty() && xdg_config_home.front() == '/' ? std::string(xdg_config_home)
                                                                                   : std::string(home) + "/.config";
  while (dossier.size() > 1 && dossier.back() == '/') dossier.pop_back();
  return dossier + "/sorvane";
#endif
}
inline std::string chemin_langue(std::string_view xdg_config_home, std::string_view home) {
  return dossier_preferences(xdg_config_home, home) + "/langue.json";
}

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
