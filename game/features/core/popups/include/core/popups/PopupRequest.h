#pragma once
// PopupRequest: asks the PopupManager to show (activate) or hide a popup. Immutable; the metadata,
// when given, is handed to the popup as it stands (no popup of this game reads it).
#include <any>
#include <map>
#include <memory>
#include <string>

#include "core/popups/PopupType.h"

namespace game {

// A popup request's free-form payload.
using Metadata = std::map<std::string, std::any>;

class PopupRequest final {
  public:
    PopupRequest(game::PopupType popupType, bool activate, std::shared_ptr<const Metadata> metadata = nullptr)
        : _popupType(popupType), _activate(activate), _metadata(std::move(metadata)) {}

    game::PopupType PopupType() const { return _popupType; }
    bool Activate() const { return _activate; }
    const std::shared_ptr<const game::Metadata>& Metadata() const { return _metadata; }

  private:
    game::PopupType _popupType;
    bool _activate;
    std::shared_ptr<const game::Metadata> _metadata;
};

}  // namespace game
