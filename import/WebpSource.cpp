// WebP through libwebp: a still picture decoded whole (the library's API writes into one buffer
// the size of the picture), within kHeldDecodeLimitBytes, as RGBA not premultiplied, as Qt's
// reader decodes it. Animations are left to the other road, which composes their first frame.

#include <webp/decode.h>

#include "DirectSources.h"

namespace pictoma::direct {

namespace {

// What the WebP format allows a side; a file is read whole before decoding, at most this much.
constexpr std::size_t kMaxWebpFileBytes = std::size_t(256) * 1024 * 1024;

class WebpSource final : public PictureSource {
public:
    WebpSource(EncodedInput input, Size size) : m_input(std::move(input)), m_size(size) {}
    Size OriginalSize() const override { return m_size; }
    std::unique_ptr<RgbaRows> Rows(Size) const override {
        const auto data = WholeInput(m_input, kMaxWebpFileBytes);
        if (!data) throw DecodeError("cannot be read");
        auto image = std::make_shared<RgbaImage>(m_size.width, m_size.height);
        if (!WebPDecodeRGBAInto(data->data(), data->size(), image->pixels.data(),
                                image->pixels.size(), m_size.width * kRgbaBytes))
            throw DecodeError("the data is broken");
        return std::make_unique<Held>(std::move(image));
    }

private:
    class Held final : public RgbaRows {
    public:
        explicit Held(std::shared_ptr<RgbaImage> image) : m_image(std::move(image)) {}
        Size Dimensions() const override { return {m_image->width, m_image->height}; }
        const std::uint8_t* Row(int y, std::uint8_t*) override { return m_image->Row(y); }

    private:
        std::shared_ptr<RgbaImage> m_image;
    };

    EncodedInput m_input;
    Size m_size;
};

}  // namespace

DirectDecode OpenWebp(const EncodedInput& input, const DirectOptions&, const SizeCheck& check) {
    DirectDecode result;
    const auto data = WholeInput(input, kMaxWebpFileBytes);
    if (!data) {
        result.error = "cannot be read whole";
        return result;
    }
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(data->data(), data->size(), &features) != VP8_STATUS_OK) {
        result.error = "not a WebP picture libwebp reads";
        return result;
    }
    if (features.has_animation) {
        result.error = "an animation";
        return result;
    }
    if (!MayHold(features.width, features.height, kRgbaBytes)) {
        result.error = "too large to be held";
        return result;
    }
    const Size size{features.width, features.height};
    if (check && !check(size)) {
        result.stopped = true;
        return result;
    }
    // The bytes already read are kept for the decode.
    result.source = std::make_shared<WebpSource>(EncodedInput{input.path, data}, size);
    return result;
}

}  // namespace pictoma::direct
