// A framing value of 128 leaves the tile as it is; above lightens, below darkens.
uniform sampler2D tile_tex;
uniform sampler2D framing_tex;

in vec2 f_tile_coord;
in vec2 f_framing_coord;

out vec4 color;

void main()
{
	vec3 tile = texture(tile_tex, f_tile_coord).rgb;
	float shade = texture(framing_tex, f_framing_coord).r * (255.0 / 128.0);
	color = vec4(min(tile * shade, vec3(1.0)), 1.0);
}
