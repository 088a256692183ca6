// Lines of the automap; each line's visibility byte is looked up by its number.
uniform sampler1D visibility_texture;
uniform mat4 view_matrix;

in vec2 pos;

out float f_visibility;

void main()
{
	f_visibility = texelFetch(visibility_texture, gl_VertexID / 2, 0).r;
	gl_Position = view_matrix * vec4(pos, 0.0, 1.0);
}
