// Starts and clean ends of the machine from the login records that `last -x` reads,
// which any account may read where the system journal is closed to it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::moteur {

inline constexpr const char* REGISTRE_CONNEXIONS = "/var/log/wtmp";
// The newest records only, whatever the file's size: 21 845 records of 384 bytes, years
// of a desktop's starts, weeks of a busy server's logins.
inline constexpr std::size_t TAILLE_MAX_REGISTRE = std::size_t{8} << 20;

struct DemarrageRegistre {
  long long debut_s = 0;     // the boot record, seconds since 1970
  long long derniere_s = 0;  // the latest record of this start
  bool fin_propre = false;   // a shutdown record, or a change to run level 0 or 6
};

struct ReleveRegistre {
  std::vector<DemarrageRegistre> demarrages;  // in the file's order, the running one last
  // The first record read: the records tell nothing before it.
  std::optional<long long> premier_s;
};

// Adds the records, laid out as the C library's struct utmp, that follow those already
// read; a partial record at the end is left out.
void ajouter_enregistrements(ReleveRegistre& registre, std::string_view octets);
// The whole of `octets`; nothing when no start is recorded.
std::optional<ReleveRegistre> analyser_registre(std::string_view octets);

// The file's newest TAILLE_MAX_REGISTRE bytes, on whole records; nothing when it is
// missing, not a regular file, unreadable or without a start.
std::optional<ReleveRegistre> lire_registre(const std::string& chemin);

// Starts whose latest record is at or after `limite_s`, the last (running) one left
// out, with no clean end.
int compter_arrets_registre(const ReleveRegistre& registre, long long limite_s);

}  // namespace sorvane::moteur
