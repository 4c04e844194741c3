#include "cleaning/travaux_nettoyage.h"

#include <utility>

namespace sorvane {

EstimationAutoThread::EstimationAutoThread(std::function<EstimationNettoyage()> estimer)
    : estimer_(std::move(estimer)) {}

void EstimationAutoThread::run() { emit termine(estimer_ ? estimer_() : EstimationNettoyage{}); }

AnalyseElementsThread::AnalyseElementsThread(std::function<std::vector<ElementVolumineux>(int)> analyser)
    : analyser_(std::move(analyser)) {}

void AnalyseElementsThread::run() {
  emit termine(analyser_ ? analyser_(LIMITE_GROS_ELEMENTS) : std::vector<ElementVolumineux>{});
}

NettoyageAutoThread::NettoyageAutoThread(EstimationNettoyage confirmee,
                                         std::function<ResultatNettoyage(const EstimationNettoyage&)> nettoyer)
    : confirmee_(std::move(confirmee)), nettoyer_(std::move(nettoyer)) {}

void NettoyageAutoThread::run() { emit termine(nettoyer_ ? nettoyer_(confirmee_) : ResultatNettoyage{}); }

EnvoiCorbeilleThread::EnvoiCorbeilleThread(
    std::vector<ElementVolumineux> elements,
    std::function<ResultatNettoyage(const std::vector<ElementVolumineux>&)> envoyer)
    : elements_(std::move(elements)), envoyer_(std::move(envoyer)) {}

void EnvoiCorbeilleThread::run() { emit termine(envoyer_ ? envoyer_(elements_) : ResultatNettoyage{}); }

}  // namespace sorvane
