/*
 * Builds sample message bytes for the network tests and collects log lines while a test runs.
 * SampleMessages yields one message per id from 2 up to c_message_count minus one. The server set
 * is every sample but the last, and the client set is only the last.
 */
#include "net_test_helpers.h"

#include "common/log.h"

namespace Varkhold::NetTest
{

std::vector<Bytes> SampleMessages()
{
	std::vector<Bytes> result;
	for (unsigned id = 2; id < c_message_count; ++id)
	{
		Bytes message(c_message_sizes[id]);
		message[0] = uint8_t(id);
		for (size_t i = 1; i < message.size(); ++i)
			message[i] = uint8_t(id * 7 + i * 13);
		// The birth sample holds the state id at byte 3 in place of the fill pattern.
		if (id == unsigned(MessageId::MonsterBirth))
			message[3] = uint8_t(MessageId::MonsterState);
		result.push_back(std::move(message));
	}
	return result;
}

std::vector<Bytes> SampleServerMessages()
{
	std::vector<Bytes> all = SampleMessages();
	all.pop_back();
	return all;
}

std::vector<Bytes> SampleClientMessages()
{
	return {SampleMessages().back()};
}

LogCapture::LogCapture()
{
	Log::SetLogListener([this](std::string line) { lines_.push_back(std::move(line)); });
}

LogCapture::~LogCapture()
{
	// An empty listener detaches the capture before its lines are destroyed.
	Log::SetLogListener({});
}

size_t LogCapture::Count(const std::string& text) const
{
	return size_t(std::count(lines_.begin(), lines_.end(), text));
}

bool LogCapture::HasLineStartingWith(const std::string& prefix) const
{
	for (const std::string& line : lines_)
		if (line.rfind(prefix, 0) == 0)
			return true;
	return false;
}

} // namespace Varkhold::NetTest
