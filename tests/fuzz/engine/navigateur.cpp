// The browsers' settings as the engine reads them: Chromium's Local State
// (JSON), its Preferences and Firefox's prefs.js (searched as text), and a
// process's program and proportional memory. The files themselves, found in a
// home folder, go through the sysfs harness.

#include "engine/regle_navigateur_detail.h"
#include "harnais.h"

using namespace sorvane::moteur;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view texte = sorvane::fuzz::texte(donnees, taille);
  detail::_eco_etat_local(texte);
  detail::_eco_chromium_texte(texte);
  detail::_eco_firefox_texte(texte);
  detail::_navigateur_du_programme(texte);
  detail::_pss_ko(texte);
  return 0;
}
