// The web browsers Sorvane knows: the engine measures them (rule R10) and the
// application opens their settings page from a finding.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace sorvane {

struct Navigateur {
  std::string_view cle;      // written at the head of the R10 technical line
  std::string_view nom;      // shown to the user
  std::string_view reglage;  // the browser's own page on memory or performance
  // File names of its programs, as a process's command line gives them.
  std::vector<std::string_view> processus;
  std::string_view dossier_profil;  // inside the home folder
  // What a command line holds when the process shows a page.
  std::string_view marqueur_page;
  // What the application may start to open `reglage` (no desktop opener handles
  // these addresses), most likely first.
  std::vector<std::string_view> lanceurs_linux;
  std::string_view lanceur_windows;
};

// In the engine's order of measure.
inline const std::vector<Navigateur> NAVIGATEURS = {
    {"chrome", "Google Chrome", "chrome://settings/performance", {"chrome"}, ".config/google-chrome",
     "--type=renderer", {"google-chrome", "google-chrome-stable"}, "chrome.exe"},
    {"chromium", "Chromium", "chrome://settings/performance", {"chromium", "chromium-browser"},
     ".config/chromium", "--type=renderer", {"chromium", "chromium-browser"}, "chrome.exe"},
    {"msedge", "Microsoft Edge", "edge://settings/system", {"msedge"}, ".config/microsoft-edge",
     "--type=renderer",
     {"microsoft-edge", "microsoft-edge-stable", "microsoft-edge-beta", "microsoft-edge-dev"}, "msedge.exe"},
    {"brave", "Brave", "brave://settings/system", {"brave"}, ".config/BraveSoftware/Brave-Browser",
     "--type=renderer", {"brave-browser", "brave", "brave-browser-stable"}, "brave.exe"},
    {"vivaldi", "Vivaldi", "vivaldi://settings/webpages", {"vivaldi-bin", "vivaldi"}, ".config/vivaldi",
     "--type=renderer", {"vivaldi", "vivaldi-stable"}, "vivaldi.exe"},
    {"opera", "Opera", "opera://settings", {"opera"}, ".config/opera", "--type=renderer", {"opera"},
     "opera.exe"},
    // firefox-esr: Debian's default browser; firefox-bin: Mozilla's own builds.
    {"firefox", "Mozilla Firefox", "about:performance", {"firefox", "firefox-esr", "firefox-bin"},
     ".mozilla/firefox", "-contentproc",
     {"firefox", "firefox-esr"}, "firefox.exe"},
};

// Where else each browser keeps what `dossier_profil` holds, inside the home
// folder: Firefox's XDG layout, which current versions give new profiles
// (~/.config/mozilla/firefox), then the Snap and Flatpak packagings. A strict
// snap's home is ~/snap/<name>/<revision>, "current" naming the one in use; a
// flatpak's configuration folder is ~/.var/app/<id>/config.
struct ProfilsEmballes {
  std::string_view cle;
  std::vector<std::string_view> dossiers;
};

inline const std::vector<ProfilsEmballes> PROFILS_EMBALLES = {
    {"chrome", {".var/app/com.google.Chrome/config/google-chrome"}},
    {"chromium",
     {"snap/chromium/common/chromium", ".var/app/org.chromium.Chromium/config/chromium"}},
    {"msedge", {".var/app/com.microsoft.Edge/config/microsoft-edge"}},
    {"brave",
     {"snap/brave/current/.config/BraveSoftware/Brave-Browser",
      ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser"}},
    {"vivaldi",
     {"snap/vivaldi/current/.config/vivaldi", ".var/app/com.vivaldi.Vivaldi/config/vivaldi"}},
    {"opera", {"snap/opera/current/.config/opera", ".var/app/com.opera.Opera/config/opera"}},
    {"firefox",
     {".config/mozilla/firefox", "snap/firefox/common/.mozilla/firefox",
      ".var/app/org.mozilla.firefox/.mozilla/firefox", ".var/app/org.mozilla.firefox/config/mozilla/firefox"}},
};

// Every profile folder of a browser, inside the home folder: its own first.
inline std::vector<std::string_view> dossiers_profil(const Navigateur& navigateur) {
  std::vector<std::string_view> dossiers{navigateur.dossier_profil};
  for (const auto& emballes : PROFILS_EMBALLES)
    if (emballes.cle == navigateur.cle)
      dossiers.insert(dossiers.end(), emballes.dossiers.begin(), emballes.dossiers.end());
  return dossiers;
}

// The order in which a technical line is searched for a browser key: "msedge"
// before "chrome", "chrome" before "chromium" (which does not contain it).
inline constexpr std::string_view ORDRE_RECHERCHE_NAVIGATEUR[] = {"msedge", "chrome",  "chromium", "firefox",
                                                                  "brave",  "vivaldi", "opera"};

inline const Navigateur* trouver_navigateur(std::string_view cle) {
  for (const auto& navigateur : NAVIGATEURS)
    if (navigateur.cle == cle) return &navigateur;
  return nullptr;
}

// The first browser key, in search order, that occurs anywhere in the line.
inline std::optional<std::string_view> navigateur_dans(std::string_view technique) {
  for (std::string_view cle : ORDRE_RECHERCHE_NAVIGATEUR)
    if (technique.find(cle) != std::string_view::npos) return cle;
  return std::nullopt;
}

// The scheme of a browser-internal address ("chrome://", "about:"), or empty.
inline std::string_view schema_interne(std::string_view adresse) {
  const auto fin = adresse.find(':');
  if (fin == std::string_view::npos) return {};
  return adresse.substr(0, adresse.compare(fin, 3, "://") == 0 ? fin + 3 : fin + 1);
}

}  // namespace sorvane
