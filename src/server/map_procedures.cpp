/*
 * Runs each level procedure through Idle, StartWait, Forward, BackWait, Backward and back to Idle.
 * A player starts one with TryActivateProcedure, while StartProcedure and ReturnProcedure start or
 * reverse one without a player. TickProcedures advances each running procedure from the time
 * elapsed since last_state_change_time and stores its progress from 0 to 1 in movement_stage,
 * which the movement code reads. The transitions call the command helpers: switch models, start
 * commands and the sound when StartWait ends, RunForwardEnd at the far end, and switch models and
 * lights out when BackWait ends.
 */
#include "server/map.h"

#include "net/message_sender.h"

#include <algorithm>
#include <cmath>

// The procedures' state machine: activation by players, returns, starts by
// shots and destruction, and the stages every tick.

namespace Varkhold
{

namespace
{

using State = ProcedureMovementState;

// Negative when since lies in the future.
float SecondsSince(const Time now, const Time since)
{
	return (now - since).ToSeconds();
}

// A procedure without a usable speed moves at once.
bool HasSpeed(const MapData::Procedure& procedure)
{
	// Zero, negative, NaN and infinite speeds all count as no speed.
	return procedure.speed > 0.0f && std::isfinite(procedure.speed);
}

// Progress of a movement after t seconds.
float MovementProgress(const MapData::Procedure& procedure, const float t)
{
	// A speed of 10 completes a movement in one second. For example, at speed 5 a time of t = 1 s
	// gives 0.5. Without a speed the progress is 1 at once.
	return HasSpeed(procedure) ? t * procedure.speed * 0.1f : 1.0f;
}

// The start time that makes a reversed movement continue from where it is.
Time ReversedStartTime(const MapData::Procedure& procedure, const MapProcedureState& state, const Time now)
{
	// A full movement lasts 10 / speed seconds, and the time left in the current direction becomes
	// the time already spent in the new one. For example, at speed 5 (2 s per movement), 0.5 s
	// into closing leaves 1.5 s, so opening resumes at 0.75. Once the movement has run its full
	// length the remaining time is 0, and the new direction starts from its beginning.
	float remaining = 0.0f;
	if (HasSpeed(procedure))
		remaining = std::max(0.0f, 10.0f / procedure.speed - SecondsSince(now, state.last_state_change_time));
	return now - Time::FromSeconds(double(remaining));
}

// Resets the stage to 0 and stamps the time. The reversal paths set the state by hand, because
// they need a shifted start time instead.
void SetState(MapProcedureState& state, const State new_state, const Time now)
{
	state.movement_state = new_state;
	state.movement_stage = 0.0f;
	state.last_state_change_time = now;
}

void SendText(MessageSender& sender, const uint32_t message_number)
{
	Messages::TextMessage message;
	message.text_message_id = uint16_t(message_number);
	sender.SendUnreliableMessage(message);
}

} // namespace

// Returns true only if it changed the procedure: either it reopened a closing check_back
// procedure, or it moved an idle one to StartWait.
bool Map::TryActivateProcedure(
	const uint32_t procedure_number, const Time now, Player& player, MessageSender& player_sender)
{
	// The bound is checked on procedures_, but the same index also reads map_data_->procedures, so
	// both must have the same length.
	if (procedure_number >= procedures_.size())
		return false;
	const MapData::Procedure& procedure = map_data_->procedures[procedure_number];
	ProcedureState& state = procedures_[procedure_number];

	// A door that closes reopens from where it is.
	if (procedure.check_back && state.movement_state == State::Backward)
	{
		// This reversal happens before the player's own gate and before the key and lock checks.
		state.last_state_change_time = ReversedStartTime(procedure, state, now);
		state.movement_state = State::Forward;
		return true;
	}

	// The player's TryActivateProcedure must agree before anything else happens. If it refuses, no
	// message is sent.
	if (!player.TryActivateProcedure(int32_t(procedure_number), now))
		return false;

	// A key counts only if the procedure requires it.
	const bool keys_held = (!procedure.red_key || player.HasRedKey()) && (!procedure.green_key || player.HasGreenKey()) &&
		(!procedure.blue_key || player.HasBlueKey());
	const bool conditions_met = keys_held && !state.locked;
	// The first message is shown at most once for each procedure. It is sent both when activation
	// is refused and when it succeeds.
	const auto send_first_message_once = [&]
	{
		if (procedure.first_message == 0 || state.first_message_shown)
			return;
		state.first_message_shown = true;
		SendText(player_sender, procedure.first_message);
	};

	// In deathmatch keys and locks are ignored.
	if (!conditions_met && game_mode_ != GameMode::Deathmatch)
	{
		send_first_message_once();
		if (procedure.lock_message != 0)
			SendText(player_sender, procedure.lock_message);
		return false;
	}

	// A procedure that is already running is not restarted, so the call returns false but may
	// still show the first message.
	bool started = false;
	if (state.movement_state == State::Idle)
	{
		SetState(state, State::StartWait, now);
		if (procedure.on_message != 0)
			SendText(player_sender, procedure.on_message);
		started = true;
	}
	send_first_message_once();
	return started;
}

// A locked procedure ignores returns. A forward movement reverses from where it is, BackWait
// starts going back from the full extent, StartWait drops to Idle without running any command, and
// Idle or Backward stay as they are.
void Map::ReturnProcedure(const uint32_t procedure_number, const Time now)
{
	if (procedure_number >= procedures_.size())
		return;
	const MapData::Procedure& procedure = map_data_->procedures[procedure_number];
	ProcedureState& state = procedures_[procedure_number];
	if (state.locked)
		return;
	switch (state.movement_state)
	{
	case State::Forward:
		state.last_state_change_time = ReversedStartTime(procedure, state, now);
		state.movement_state = State::Backward;
		break;
	case State::BackWait:
		state.movement_state = State::Backward;
		state.last_state_change_time = now;
		break;
	case State::StartWait:
		state.movement_state = State::Idle;
		break;
	case State::Idle:
	case State::Backward:
		break;
	}
}

void Map::StartProcedure(const uint32_t procedure_number, const Time now, const bool unlock)
{
	if (procedure_number >= procedures_.size())
		return;
	ProcedureState& state = procedures_[procedure_number];
	// Unlocking first lets a single call both unlock a procedure and start it.
	if (unlock)
		state.locked = false;
	// Only an idle procedure starts: restarting a running one would make its walls jump.
	if (state.movement_state == State::Idle && !state.locked)
		SetState(state, State::StartWait, now);
}

void Map::TickProcedures(const Time now)
{
	for (uint32_t i = 0; i < procedures_.size(); ++i)
	{
		const MapData::Procedure& procedure = map_data_->procedures[i];
		ProcedureState& state = procedures_[i];
		if (state.movement_state == State::Idle)
			continue;

		// t is measured from the last transition, so each state times itself from its own start.
		const float t = SecondsSince(now, state.last_state_change_time);
		const float s = MovementProgress(procedure, t);
		// end_delay is compared with the time in the current state, so the test is made again in
		// each non-idle state. The flag is set here and never cleared here.
		if (procedure.end_delay > 0.0f && t >= procedure.end_delay)
			map_end_requested_ = true;

		switch (state.movement_state)
		{
		case State::StartWait:
			if (t >= procedure.start_delay)
			{
				// The order here is switch models, then start commands, then the sound, and only
				// then Forward stamped with now.
				TurnSwitchModels(i, true, now);
				RunStartCommands(i, now);
				PlayProcedureSound(i);
				SetState(state, State::Forward, now);
			}
			else
				state.movement_stage = s;
			break;
		case State::Forward:
			if (s >= 1.0f)
			{
				// Runs once, when progress reaches 1, before BackWait starts its own timer.
				RunForwardEnd(i);
				SetState(state, State::BackWait, now);
			}
			else
				state.movement_stage = s;
			break;
		case State::BackWait:
			// Without a back wait the procedure stays at its end for good.
			if (procedure.back_wait > 0.0f && t >= procedure.back_wait)
			{
				TurnSwitchModels(i, false, now);
				TurnProcedureLightsOut(i);
				SetState(state, State::Backward, now);
			}
			break;
		case State::Backward:
			// SetState reset the stage to 0, so the sound plays on the first tick whose progress
			// passes 0.01. For example, without a speed s is 1 at once, so the sound plays and the
			// procedure goes Idle in the same tick.
			if (state.movement_stage <= 0.01f && s > 0.01f)
				PlayProcedureSound(i);
			if (s >= 1.0f)
				SetState(state, State::Idle, now);
			else
				state.movement_stage = s;
			break;
		case State::Idle:
			break;
		}
	}
}

} // namespace Varkhold
