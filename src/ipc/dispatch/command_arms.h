// Building command arms from an operation and the description of its parameters. A domain's
// registration function writes, for example,
//
//   add_synchronous_arm(registry, "get_deck", CommandStatus::implemented, get_deck,
//                       state<database::Database>("database"), argument<std::string>("deckId"));
//
// and the arm extracts the parameters in the order given (argument_extraction.h), answers the
// shell's text on the first failure without calling the operation, and otherwise calls it and
// answers its Result: the value encoded as JSON (null for Result<void>), or the CommandError.
//
// Asynchronous arms move the invocation into a task of the async-command pool (command_task.h).
// In the task they extract the parameters, take `input` as a raw JSON value (only a missing key
// or a bytes body fails there, with the command's name quoted), take `libraryGeneration` and
// the row's own admission, and only then decode the input record, so that a stale generation
// wins over bad input; a record that does not decode answers json_error_to_app_error's
// "serialization_error". Rows marked `decodes_input_in_extraction` decode `input` during
// extraction with the synchronous texts instead, and take no admission. The admission is held
// until the operation has returned.
//
// Every arm that decodes a record from `input` declares it in the registry's input-record
// catalog as it is added. add_decode_only_arm registers an arm that decodes its input and
// answers the interim record, for commands whose operation is not built yet.
//
// Registration runs on the wiring thread; the arms run on lane workers and pool threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/json/codec.h"
#include "ipc/command_error_record.h"
#include "ipc/dispatch/argument_extraction.h"
#include "ipc/dispatch/command_arm_registry.h"
#include "ipc/dispatch/command_task.h"
#include "library_session/library_session.h"

namespace tamrel {

// The input record of an asynchronous command that has none.
struct NoInput {};

inline constexpr std::string_view kInputKey = "input";
inline constexpr std::string_view kLibraryGenerationKey = "libraryGeneration";

// Answers the operation's outcome.
template <class T>
void answer_result(Responder& responder, Result<T>&& outcome) {
  if (!outcome) {
    responder.reject(outcome.error());
  } else if constexpr (std::is_void_v<T>) {
    responder.resolve_json("null");
  } else {
    responder.resolve_json(json::encode(*outcome));
  }
}

namespace arm_detail {

// Extracts every parameter in order into `values`; the first failure's text, or none.
template <class... Parameters, std::size_t... I>
std::optional<std::string> extract_all(const ArgumentSource& source, const std::tuple<Parameters...>& parameters,
                                       std::tuple<std::optional<typename Parameters::Extracted>...>& values,
                                       std::index_sequence<I...>) {
  std::optional<std::string> failure;
  (
      [&] {
        if (failure) return;
        auto extracted = std::get<I>(parameters).extract(source);
        if (extracted) {
          std::get<I>(values).emplace(std::move(*extracted));
        } else {
          failure = std::move(extracted.error());
        }
      }(),
      ...);
  return failure;
}

// Extracts the parameters and calls `call(extracted...)`; on a failure answers its text.
template <class Call, class... Parameters>
void with_extracted(const ArgumentSource& source, Responder& responder, const std::tuple<Parameters...>& parameters,
                    Call&& call) {
  std::tuple<std::optional<typename Parameters::Extracted>...> values;
  if (auto failure = extract_all(source, parameters, values, std::index_sequence_for<Parameters...>{})) {
    responder.reject_with_text(*failure);
    return;
  }
  std::apply([&](auto&... value) { call(operation_argument(*value)...); }, values);
}

// The library admission an asynchronous row's task holds while its operation runs.
struct HeldAdmission {
  std::optional<LibraryCommandAdmission> command;
  std::optional<LibraryRestoreAdmission> restore;
};

// Takes the row's own admission into `held`; a refusal leaves it empty.
Result<void> take_own_admission(OwnAdmission kind, CommandHost& host, std::optional<std::uint64_t> generation,
                                HeldAdmission& held);

// Declares the input record that a parameter decodes from `input`, if it is one.
template <class P>
void declare_parameter_input(InputRecordCatalog&, std::string_view, const P&) {}
template <class T>
void declare_parameter_input(InputRecordCatalog& catalog, std::string_view command,
                             const ArgumentParameter<T>& parameter) {
  if constexpr (InputRecord<T>) {
    if (parameter.key == kInputKey) catalog.declare(command, declare_input_record<T>());
  }
}

// What an operation answers when called with the extracted parameters.
template <class Operation, class... Parameters>
using SynchronousOutcome =
    std::invoke_result_t<const Operation&,
                         decltype(operation_argument(std::declval<typename Parameters::Extracted&>()))...>;

template <class Input, class Operation, class... Parameters>
struct AsynchronousOutcome {
  using type = std::invoke_result_t<const Operation&, Input&&,
                                    decltype(operation_argument(std::declval<typename Parameters::Extracted&>()))...>;
};
template <class Operation, class... Parameters>
struct AsynchronousOutcome<NoInput, Operation, Parameters...> {
  using type = SynchronousOutcome<Operation, Parameters...>;
};

// Records the TypeScript signature of a synchronous or inline arm.
template <class Operation, class... Parameters>
void declare_signature(CommandArmRegistry& registry, std::string_view name, const Parameters&... parameters) {
  registry.signatures().declare(
      name, command_signature<void, SynchronousOutcome<Operation, Parameters...>>(kInputKey, parameters...));
}

}  // namespace arm_detail

template <class Operation, class... Parameters>
CommandArm synchronous_arm(Operation operation, Parameters... parameters) {
  return [operation = std::move(operation), parameters = std::make_tuple(std::move(parameters)...)](
             Invocation invocation, CommandHost& host) {
    const ArgumentSource source{invocation.command, invocation.body, host, false};
    arm_detail::with_extracted(source, invocation.responder, parameters, [&](auto&&... values) {
      answer_result(invocation.responder, operation(std::forward<decltype(values)>(values)...));
    });
  };
}

template <class Operation, class... Parameters>
void add_synchronous_arm(CommandArmRegistry& registry, std::string_view name, CommandStatus status,
                         Operation operation, Parameters... parameters) {
  (arm_detail::declare_parameter_input(registry.input_records(), name, parameters), ...);
  arm_detail::declare_signature<Operation>(registry, name, parameters...);
  registry.add(name, CommandKind::synchronous, status, synchronous_arm(std::move(operation), std::move(parameters)...));
}

template <class Operation, class... Parameters>
void add_inline_arm(CommandArmRegistry& registry, std::string_view name, CommandStatus status, Operation operation,
                    Parameters... parameters) {
  (arm_detail::declare_parameter_input(registry.input_records(), name, parameters), ...);
  arm_detail::declare_signature<Operation>(registry, name, parameters...);
  registry.add(name, CommandKind::inline_arm, status, synchronous_arm(std::move(operation), std::move(parameters)...));
}

// `operation` takes the decoded Input first (nothing for NoInput), then the parameters.
template <class Input, class Operation, class... Parameters>
void add_asynchronous_arm(CommandArmRegistry& registry, std::string_view name, CommandStatus status,
                          Operation operation, Parameters... parameters) {
  const CommandRow& row = registry.row_for_registration(name);
  const OwnAdmission own_admission = row.own_admission;
  const bool decodes_in_extraction = row.decodes_input_in_extraction;
  // Tasks share the operation and the parameter descriptions, so that a task still running keeps
  // them alive whatever happens to the registry.
  struct Shared {
    Operation operation;
    std::tuple<Parameters...> parameters;
  };
  auto shared = std::make_shared<const Shared>(Shared{std::move(operation), std::make_tuple(std::move(parameters)...)});
  auto arm = [shared, own_admission, decodes_in_extraction](Invocation invocation, CommandHost& host) {
    start_command_task(host, std::move(invocation), [shared, own_admission, decodes_in_extraction](
                                                        Invocation& started, CommandHost& task_host) {
      const auto& operation = shared->operation;
      const auto& parameters = shared->parameters;
      Responder& responder = started.responder;
      const ArgumentSource source{started.command, started.body, task_host, !decodes_in_extraction};
      arm_detail::with_extracted(source, responder, parameters, [&](auto&&... values) {
        // The record, decoded during extraction or taken raw for decoding after the admission.
        std::optional<Input> input;
        std::optional<json::Value> raw_input;
        if constexpr (!std::is_same_v<Input, NoInput>) {
          if (decodes_in_extraction) {
            auto decoded = ArgumentParameter<Input>{kInputKey}.extract(source);
            if (!decoded) {
              responder.reject_with_text(decoded.error());
              return;
            }
            input.emplace(std::move(*decoded));
          } else {
            // Any JSON value passes here, null included; only a missing key or bytes fail.
            auto raw = ArgumentParameter<json::Value>{kInputKey}.extract(source);
            if (!raw) {
              responder.reject_with_text(raw.error());
              return;
            }
            raw_input.emplace(std::move(*raw));
          }
        }
        std::optional<std::uint64_t> generation;
        if (own_admission != OwnAdmission::none) {
          auto extracted = ArgumentParameter<std::optional<std::uint64_t>>{kLibraryGenerationKey}.extract(source);
          if (!extracted) {
            responder.reject_with_text(extracted.error());
            return;
          }
          generation = *extracted;
        }
        arm_detail::HeldAdmission admission;
        if (auto admitted = arm_detail::take_own_admission(own_admission, task_host, generation, admission);
            !admitted) {
          responder.reject(admitted.error());
          return;
        }
        if constexpr (std::is_same_v<Input, NoInput>) {
          answer_result(responder, operation(std::forward<decltype(values)>(values)...));
        } else {
          if (raw_input) {
            auto decoded = json::decode<Input>(*raw_input, json::command_input_rules);
            if (!decoded) {
              responder.reject(json_error_to_app_error(decoded.error()));
              return;
            }
            input.emplace(std::move(*decoded));
          }
          answer_result(responder, operation(std::move(*input), std::forward<decltype(values)>(values)...));
        }
      });
    });
  };
  if constexpr (InputRecord<Input>) registry.input_records().declare(name, declare_input_record<Input>());
  {
    using Outcome = typename arm_detail::AsynchronousOutcome<Input, Operation, Parameters...>::type;
    using SignatureInput = std::conditional_t<std::is_same_v<Input, NoInput>, void, Input>;
    registry.signatures().declare(name, std::apply(
                                            [](const auto&... parameter) {
                                              return command_signature<SignatureInput, Outcome>(kInputKey, parameter...);
                                            },
                                            shared->parameters));
  }
  registry.add(name, CommandKind::asynchronous, status, std::move(arm));
}

// Registers the decode-only arm of `name`: it decodes Input from `input` exactly as the row's
// real arm will — during argument extraction for synchronous and inline rows (and asynchronous
// rows marked to decode there), otherwise raw in the task, after the row's own admission, with
// "serialization_error" on failure — and then answers the interim record. Further parameters
// (named scalars, state) are extracted after `input` and dropped. Status `decode-only`.
template <class Input, class... Parameters>
void add_decode_only_arm(CommandArmRegistry& registry, std::string_view name, Parameters... parameters) {
  auto interim = [](auto&&...) -> Result<void> {
    return std::unexpected(command_layer_errors::unavailable_in_this_build());
  };
  switch (registry.row_for_registration(name).kind) {
    case CommandKind::synchronous:
      add_synchronous_arm(registry, name, CommandStatus::decode_only, interim, argument<Input>(kInputKey),
                          std::move(parameters)...);
      break;
    case CommandKind::inline_arm:
      add_inline_arm(registry, name, CommandStatus::decode_only, interim, argument<Input>(kInputKey),
                     std::move(parameters)...);
      break;
    case CommandKind::asynchronous:
      add_asynchronous_arm<Input>(registry, name, CommandStatus::decode_only, interim, std::move(parameters)...);
      break;
  }
}

}  // namespace tamrel
