#include "sound/driver.h"

#include "sound/mixer.h"

#include "common/log.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <span>

namespace Varkhold::Sound
{

namespace
{

constexpr int c_wanted_frequency = 22050;
constexpr SDL_AudioFormat c_wanted_format = AUDIO_S16LSB;
constexpr Uint8 c_wanted_channels = 2;
constexpr Uint16 c_wanted_buffer_frames = 512;
constexpr SDL_AudioDeviceID c_first_device_id = 2; // id 1 belongs to SDL's legacy interface

} // namespace

Driver::Driver()
{
	channels_.fill(Channel{});
	SDL_InitSubSystem(SDL_INIT_AUDIO);
	OpenDevice();
}

Driver::~Driver()
{
	if (device_id_ != 0)
		SDL_CloseAudioDevice(device_id_);
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Driver::OpenDevice()
{
	SDL_AudioSpec wanted{};
	wanted.freq = c_wanted_frequency;
	wanted.format = c_wanted_format;
	wanted.channels = c_wanted_channels;
	wanted.samples = c_wanted_buffer_frames;
	wanted.callback = AudioCallback;
	wanted.userdata = this;

	int devices_count = SDL_GetNumAudioDevices(0);
	if (devices_count == -1)
		devices_count = 1;

	SDL_AudioSpec obtained{};
	for (int i = 0; i < devices_count; ++i)
	{
		const char* const name = SDL_GetAudioDeviceName(i, 0);
		const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
		if (id < c_first_device_id)
			continue;
		if (obtained.format == wanted.format && obtained.channels == wanted.channels && obtained.freq > 0)
		{
			Log::Info("Open audio device: ", name != nullptr ? name : "");
			device_id_ = id;
			break;
		}
		// Another format: the device would be fed a buffer of the wrong layout.
		SDL_CloseAudioDevice(id);
	}

	if (device_id_ == 0)
		Log::FatalError("Can not open any audio device");

	frequency_ = uint32_t(obtained.freq);
	mix_buffer_.resize(2u * std::max<Uint16>(obtained.samples, 1));
	SDL_PauseAudioDevice(device_id_, 0);
}

void Driver::LockChannels()
{
	if (device_id_ != 0)
		SDL_LockAudioDevice(device_id_);
}

void Driver::UnlockChannels()
{
	if (device_id_ != 0)
		SDL_UnlockAudioDevice(device_id_);
}

void Driver::AudioCallback(void* user_data, uint8_t* stream, int length)
{
	const uint32_t frames = length > 0 ? uint32_t(length) / 4u : 0u;
	int16_t* const samples = reinterpret_cast<int16_t*>(stream);
	static_cast<Driver*>(user_data)->FillAudioBuffer(samples, frames);
	// Bytes after the last whole frame, if SDL ever asks for such a length.
	if (length > 0)
		std::memset(stream + frames * 4u, 0, size_t(length) - frames * 4u);
}

void Driver::FillAudioBuffer(int16_t* buffer, uint32_t frames)
{
	// The mix buffer was sized for the device's buffer; a longer request is
	// mixed in pieces of that size rather than written past it.
	const std::span<int16_t> out(buffer, size_t(frames) * 2u);
	const size_t piece = mix_buffer_.size();
	for (size_t offset = 0; offset < out.size(); offset += piece)
	{
		const size_t size = std::min(piece, out.size() - offset);
		MixChannels(channels_, frequency_, mix_buffer_, out.subspan(offset, size));
	}
}

} // namespace Varkhold::Sound
