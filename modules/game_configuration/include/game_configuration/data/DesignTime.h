#pragma once
// Design-time markers of the framework used by the configuration settings: IValidatable marks a
// settings asset whose fields can be checked in the editor, FolderReference names a project folder.
// Neither has behaviour at run time.
#include <string>

namespace qmodules::game_configuration {

class IValidatable {
  public:
    virtual ~IValidatable() = default;
};

struct FolderReference {
    std::string GUID;
    std::string Path;
};

}  // namespace qmodules::game_configuration
