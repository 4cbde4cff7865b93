/*
 * Keeps two process-wide tables, from command id to dialog factory and to action, filled by the
 * Register functions and read by the Find functions.
 */
#include "ExperimentDialogs.h"

#include <map>

#include "DocumentWindowServices.h"

namespace Orvane {
DocumentWindowServices& DocumentWindowServices::Get() {
  static DocumentWindowServices services;
  return services;
}

namespace ExperimentDialogs {
namespace {
// Built on first use, so even static initializers in other files can register.
std::map<int, Factory>& Dialogs() {
  static std::map<int, Factory> dialogs;
  return dialogs;
}
std::map<int, Action>& Actions() {
  static std::map<int, Action> actions;
  return actions;
}
}  // namespace

// Registering an id again replaces its earlier factory.
void RegisterDialog(int commandId, Factory factory) { Dialogs()[commandId] = std::move(factory); }

void RegisterAction(int commandId, Action action) { Actions()[commandId] = std::move(action); }

// An unknown id yields an empty Factory; test it before calling, since invoking it throws
// std::bad_function_call.
Factory FindDialog(int commandId) {
  auto it = Dialogs().find(commandId);
  return it == Dialogs().end() ? Factory() : it->second;
}

Action FindAction(int commandId) {
  auto it = Actions().find(commandId);
  return it == Actions().end() ? Action() : it->second;
}
}  // namespace ExperimentDialogs
}  // namespace Orvane
