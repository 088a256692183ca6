#pragma once

#include "client/shared_drawers.h"
#include "common/time.h"
#include "system/system_event.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace Varkhold
{

class CommandsProcessor;

// The drop-down console: shows the log, edits one command line with history
// and completion, and slides in and out over one second. While it lives it is
// the log's listener.
class Console
{
public:
	static constexpr uint32_t c_max_lines = 127;
	static constexpr uint32_t c_history_size = 64;
	static constexpr uint32_t c_max_input_length = 64;

	Console(CommandsProcessor& commands_processor, SharedDrawersPtr shared_drawers);
	~Console();

	Console(const Console&) = delete;
	Console& operator=(const Console&) = delete;

	void LogCallback(std::string line);

	// Also true while sliding out: the console takes all events then.
	bool IsActive() const;
	void Toggle();
	void ProcessEvents(const SystemEvents& events);
	// Moves the slide by the time since the last draw, then draws.
	void Draw();

	// For tests and the host's drawing.
	float GetPosition() const { return position_; }
	const std::string& GetInputLine() const { return input_line_; }
	const std::deque<std::string>& GetLines() const { return lines_; }
	uint32_t GetScroll() const { return scroll_; }

private:
	void ProcessKey(KeyCode key);
	void ProcessEnter();
	void HistoryUp();
	void HistoryDown();
	void CopyLineFromHistory();
	void WriteHistory();
	void SetInputLine(std::string line);

	CommandsProcessor& commands_processor_;
	const SharedDrawersPtr shared_drawers_;

	float position_ = 0.0f; // 0 hidden, 1 fully open
	float speed_ = -1.0f; // change of the position per second
	Time last_draw_time_;

	std::deque<std::string> lines_; // oldest first
	uint32_t scroll_ = 0; // newest lines hidden while scrolled back

	std::array<std::string, c_history_size> history_;
	uint32_t history_count_ = 0; // lines ever entered
	uint32_t history_next_ = 0; // history_count_ mod c_history_size
	uint32_t history_position_ = 0; // 0 while editing a new line; k: the k-th most recent entry

	std::string input_line_; // at most c_max_input_length characters
};

} // namespace Varkhold
