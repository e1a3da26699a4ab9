#include "engine/api/standard_method_codec.h"

#include "engine/api/detail/value_encoding.h"

namespace engine {

namespace {

constexpr std::uint8_t kSuccessEnvelope = 0;
constexpr std::uint8_t kErrorEnvelope = 1;

std::vector<std::uint8_t> encodeSequence(std::initializer_list<const Value*> values, int leadingByte = -1)
{
    std::size_t size = leadingByte >= 0 ? 1 : 0;
    for (const Value* v : values) {
        size += detail::encodedSize(*v, size);
    }
    std::vector<std::uint8_t> out;
    out.reserve(size);
    detail::ByteWriter writer(out);
    if (leadingByte >= 0) {
        writer.byte(static_cast<std::uint8_t>(leadingByte));
    }
    for (const Value* v : values) {
        detail::writeValue(writer, *v);
    }
    return out;
}

bool finish(detail::ByteReader& reader, std::string& problem)
{
    if (!problem.empty()) {
        return false;
    }
    if (!reader.atEnd()) {
        problem = "trailing bytes after the envelope (byte " + std::to_string(reader.position()) + ")";
        return false;
    }
    return true;
}

void report(std::string* error, const std::string& problem)
{
    if (error) {
        *error = problem;
    }
}

} // namespace

std::vector<std::uint8_t> StandardMethodCodec::encodeMethodCall(const MethodCall& call)
{
    const Value name(call.method);
    return encodeSequence({&name, &call.arguments});
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t> message,
                                                                std::string* error)
{
    std::string problem;
    detail::ByteReader reader(message);
    auto name = detail::readValue(reader, problem);
    if (name && !name->is<std::string>()) {
        problem = "the method name is not a string";
    }
    std::optional<Value> arguments;
    if (problem.empty()) {
        arguments = detail::readValue(reader, problem);
    }
    if (!finish(reader, problem)) {
        report(error, problem);
        return std::nullopt;
    }
    return MethodCall{name->get<std::string>(), std::move(*arguments)};
}

std::vector<std::uint8_t> StandardMethodCodec::encodeSuccessEnvelope(const Value& result)
{
    return encodeSequence({&result}, kSuccessEnvelope);
}

std::vector<std::uint8_t> StandardMethodCodec::encodeErrorEnvelope(const MethodError& error)
{
    const Value code(error.code);
    const Value message(error.message);
    return encodeSequence({&code, &message, &error.details}, kErrorEnvelope);
}

std::optional<MethodReply> StandardMethodCodec::decodeEnvelope(std::span<const std::uint8_t> reply, std::string* error)
{
    if (reply.empty()) {
        return MethodReply::notImplemented();
    }

    std::string problem;
    detail::ByteReader reader(reply);
    std::uint8_t envelope = 0;
    (void)reader.byte(envelope);
    if (envelope == kSuccessEnvelope) {
        auto result = detail::readValue(reader, problem);
        if (!finish(reader, problem)) {
            report(error, problem);
            return std::nullopt;
        }
        return MethodReply::success(std::move(*result));
    }
    if (envelope != kErrorEnvelope) {
        report(error, "unknown reply envelope " + std::to_string(envelope));
        return std::nullopt;
    }

    MethodError failure;
    auto code = detail::readValue(reader, problem);
    if (code && !code->is<std::string>()) {
        problem = "the error code is not a string";
    }
    std::optional<Value> message;
    if (problem.empty()) {
        message = detail::readValue(reader, problem);
    }
    if (message && !message->is<std::string>() && !message->isNull()) {
        problem = "the error message is neither a string nor null";
    }
    std::optional<Value> details;
    if (problem.empty()) {
        details = detail::readValue(reader, problem);
    }
    if (!finish(reader, problem)) {
        report(error, problem);
        return std::nullopt;
    }
    failure.code = code->get<std::string>();
    if (const auto* text = message->getIf<std::string>()) {
        failure.message = *text;
    }
    failure.details = std::move(*details);
    return MethodReply::failure(std::move(failure));
}

} // namespace engine
