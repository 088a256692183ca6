uniform mat4 view_matrix;
uniform float pos_z;

in vec2 pos;
in int tex_id;

out vec2 f_pos;
flat out float f_tex_id;

void main()
{
	f_pos = pos;
	f_tex_id = float(tex_id);
	gl_Position = view_matrix * vec4(pos, pos_z, 1.0);
}
