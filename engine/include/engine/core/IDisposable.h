#pragma once

namespace engine {

// The one-operation disposable interface that owners push on their disposal stacks.
class IDisposable {
  public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

}  // namespace engine
