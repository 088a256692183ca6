#pragma once

#include "resources/map_data.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Varkhold
{

// Lists per map cell the static walls and the static models that never move or
// break, so that collisions and traces visit only the cells near them.
class CollisionIndex
{
public:
	enum class ElementKind : uint32_t
	{
		StaticWall = 1,
		StaticModel = 3,
	};

	struct Element
	{
		ElementKind kind;
		uint32_t index; // static wall index, or static model index
	};

	static constexpr uint32_t c_size = 64;

	explicit CollisionIndex(const MapData& map_data);

	// Calls func(Element) for every element of the cell; cells outside the grid hold none.
	template <typename Func>
	void ForEachElementInCell(int32_t x, int32_t y, const Func& func) const
	{
		if (x < 0 || y < 0 || x >= int32_t(c_size) || y >= int32_t(c_size))
			return;
		for (int32_t n = cell_heads_[uint32_t(x) + uint32_t(y) * c_size]; n >= 0; n = nodes_[uint32_t(n)].next)
			func(Decode(nodes_[uint32_t(n)].element_code));
	}

	// Models that are in no cell (moving, breakable, or of an unknown kind): every query tests them.
	const std::vector<uint16_t>& GetUnindexedModels() const { return unindexed_models_; }

	static uint16_t Encode(ElementKind kind, uint32_t index) { return uint16_t(uint32_t(kind) | (index << 3)); }
	static Element Decode(uint16_t code) { return {ElementKind(code & 7u), uint32_t(code >> 3)}; }

private:
	struct Node
	{
		uint16_t element_code;
		int32_t next; // -1 ends the list
	};

	void AddWall(uint32_t wall_index, const MapData::Wall& wall);
	void AddModel(uint32_t model_index, const MapData& map_data);
	void AddToCell(uint32_t x, uint32_t y, uint16_t element_code);

	std::vector<Node> nodes_;
	std::array<int32_t, c_size * c_size> cell_heads_;
	std::vector<uint16_t> unindexed_models_;
};

} // namespace Varkhold
