/*
 * Drives MessageSender over a scripted connection. Unreliable messages are buffered and go out as
 * one packet when the next message would pass 500 bytes, or when Flush is called. Reliable
 * messages go out at once, one packet each.
 */
#include "net/message_sender.h"
#include "net/messages.h"
#include "net/peer_connection.h"
#include "net_test_helpers.h"

#include <gtest/gtest.h>

namespace Varkhold
{

using namespace NetTest;

TEST(MessageSender, PacksUnreliableMessagesIntoPacketsOfAtMost500Bytes)
{
	const auto connection = std::make_shared<ScriptedConnection>();
	MessageSender sender(connection);
	Messages::MonsterBirth birth; // 21 bytes
	for (int i = 0; i < 23; ++i)
	{
		birth.monster_id = uint16_t(i);
		sender.SendUnreliableMessage(birth);
	}
	EXPECT_TRUE(connection->sent_unreliable.empty());

	// The 24th birth would bring the buffer to 504 bytes, so the 483 held go out first and this
	// birth waits.
	birth.monster_id = 23;
	sender.SendUnreliableMessage(birth);
	ASSERT_EQ(connection->sent_unreliable.size(), 1u);
	EXPECT_EQ(connection->sent_unreliable[0].size(), 483u);
	// Offset 463 is the low byte of the 23rd message's monster_id, right after that message's id
	// byte.
	EXPECT_EQ(connection->sent_unreliable[0][21 * 22 + 1], 22); // the 23rd message is last, whole

	sender.Flush();
	ASSERT_EQ(connection->sent_unreliable.size(), 2u);
	EXPECT_EQ(connection->sent_unreliable[1], BytesOf(birth));

	sender.Flush(); // nothing buffered: no packet
	EXPECT_EQ(connection->sent_unreliable.size(), 2u);
}

TEST(MessageSender, ExactlyFullPacketStaysBufferedAndReliableGoesAtOnce)
{
	const auto connection = std::make_shared<ScriptedConnection>();
	PeerConnection peer(connection);
	Messages::PlayerItemPickup pickup; // 2 bytes: 250 of them fill 500 exactly
	for (int i = 0; i < 250; ++i)
		peer.sender.SendUnreliableMessage(pickup);
	EXPECT_TRUE(connection->sent_unreliable.empty());

	Messages::MapChange change;
	change.map_number = 7;
	peer.sender.SendReliableMessage(change);
	peer.sender.SendReliableMessage(change);
	ASSERT_EQ(connection->sent_reliable.size(), 2u);
	EXPECT_EQ(connection->sent_reliable[0], BytesOf(change));

	// Only the 251st pickup, at 502 bytes, pushes out the full 500-byte packet; the reliable sends
	// never waited for it.
	peer.sender.SendUnreliableMessage(pickup);
	ASSERT_EQ(connection->sent_unreliable.size(), 1u);
	EXPECT_EQ(connection->sent_unreliable[0].size(), 500u);
}

} // namespace Varkhold
